// The picture: a canvas at the picture's size, presented from the program's memory, shown at 4:3 as
// large as fits, and full screen.
// Part of the page script (see page.cmake); the parts share one scope.

var context = null;  // the picture's, made with it in page.open: its own pixels, not shown
// Where the program keeps the picture's RGBA pixels, and whether the picture's canvas is
// behind them: it is brought up to date only when it is read (Save picture, the tests), since
// a put on a canvas costs the browser's compositor work at every present even unseen.
var pictureAt = {address: 0, width: 0, height: 0};
var pictureStale = false;
var viewContext = null;  // the view's: the picture as shown, in device pixels
var resizeWatch = null;
// The view's size in device pixels as laid out, which the program's present gives the view:
// the picture's area, 0 by 0 when it has no room.
page.viewWidth = 0;
page.viewHeight = 0;

page.open = function (width, height) {
  var picture = el('picture');
  picture.width = width;
  picture.height = height;
  context = picture.getContext('2d', {alpha: false});
  viewContext = el('view').getContext('2d', {alpha: false});
  if (!context || !viewContext) return false;
  context.fillStyle = '#000';
  context.fillRect(0, 0, width, height);
  el('console').hidden = true;
  el('screen').hidden = false;
  document.body.dataset.state = 'picture';
  if (window.ResizeObserver) {
    resizeWatch = new ResizeObserver(page.layout);
    resizeWatch.observe(el('screen'));
  }
  window.addEventListener('resize', page.layout);
  page.layout();
  el('screen').focus({preventScroll: true});
  return true;
};

page.close = function () {
  if (resizeWatch) resizeWatch.disconnect();
  resizeWatch = null;
  window.removeEventListener('resize', page.layout);
  el('screen').hidden = true;
  el('console').hidden = false;
  document.body.dataset.state = 'text';
  if (document.fullscreenElement && document.exitFullscreen) {
    document.exitFullscreen().catch(function () {});
  }
};

// Rectangles (x, y, w, h each) of an image of w x h pixels at `address` in the program's
// memory onto a canvas: only those pixels are copied.
function put(target, memory, address, width, height, rects) {
  if (width < 1 || height < 1) return;
  var image = new ImageData(new Uint8ClampedArray(memory, address, width * height * 4), width,
                            height);
  for (var i = 0; i + 3 < rects.length; i += 4) {
    target.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
  }
}

// The changed rectangles of the picture and of the view (the picture scaled to its area by
// the program), each onto its canvas. A view of a new size takes it here, with its whole
// pixels, so that it is never shown empty or stretched.
page.present = function (memory, picture, width, height, rects, view, viewWidth, viewHeight,
                         viewRects) {
  pictureAt = {address: picture, width: width, height: height};
  if (rects.length > 0) pictureStale = true;
  var shown = el('view');
  var none = viewWidth < 1 || viewHeight < 1;
  if (shown.hidden !== none) shown.hidden = none;
  if (!none && (shown.width !== viewWidth || shown.height !== viewHeight)) {
    shown.width = viewWidth;
    shown.height = viewHeight;
    var ratio = window.devicePixelRatio || 1;
    shown.style.width = viewWidth / ratio + 'px';
    shown.style.height = viewHeight / ratio + 'px';
  }
  put(viewContext, memory, view, viewWidth, viewHeight, viewRects);
  page.stats.rects += rects.length / 4;
  if (!page.stats.firstFrame) page.stats.firstFrame = performance.now();
  ++page.stats.frames;
};

// The picture's canvas brought up to date with the program's pixels, whole; returns it.
page.picture = function () {
  var canvas = el('picture');
  if (context && pictureStale && pictureAt.width > 0) {
    put(context, page.programMemory(), pictureAt.address, pictureAt.width, pictureAt.height,
        [0, 0, pictureAt.width, pictureAt.height]);
    pictureStale = false;
  }
  return canvas;
};

// How many pixels of a canvas differ from an image of its size in the program's memory.
function unlikePixels(target, memory, address, width, height) {
  if (width < 1 || height < 1) return 0;
  var whole = new Uint8Array(memory, address, width * height * 4);
  var shown = target.getImageData(0, 0, width, height).data;
  var unlike = 0;
  for (var i = 0; i < whole.length; i += 4) {
    if (whole[i] !== shown[i] || whole[i + 1] !== shown[i + 1] || whole[i + 2] !== shown[i + 2]) {
      ++unlike;
    }
  }
  return unlike;
}

// What the picture and the view hold against the whole frame converted and scaled afresh.
page.checkPresent = function (memory, picture, width, height, view, viewWidth, viewHeight) {
  ++page.stats.checked;
  page.picture();
  page.stats.unlike += unlikePixels(context, memory, picture, width, height) +
                       unlikePixels(viewContext, memory, view, viewWidth, viewHeight);
};

// The picture's area in device pixels, for the program's next present; it shows the picture
// at 4:3 in it, letterboxed. Wakes the program, which presents the whole view at its new size.
page.layout = function () {
  var screen = el('screen');
  if (screen.hidden || !context) return;
  var ratio = window.devicePixelRatio || 1;
  page.viewWidth = Math.round(screen.clientWidth * ratio);
  page.viewHeight = Math.round(screen.clientHeight * ratio);
  page.wake();
};

page.toggleFullScreen = function () {
  if (document.fullscreenElement) {
    if (document.exitFullscreen) document.exitFullscreen().catch(function () {});
  } else if (document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().catch(function () {});
  }
};
