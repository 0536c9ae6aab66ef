// The page side of the browser backend, run before the program starts: the warning, the text
// screen (the page's own text, where the answer is typed), the picture (a canvas at the
// picture's size, shown at 4:3 as large as fits), the on-screen keys for a device without a
// keyboard, the page's bar (full screen, mute, save picture, keys), the sleep the program wakes
// from at a key, and the tone. The program's C++ side reaches these through small EM_JS
// functions.

Module['qvPage'] = (function () {
  var page = {};
  // Moments (performance.now(), ms since the page began loading) and counts that show how the
  // page does: the first question, the last answer sent, the first picture and the pictures
  // shown since, the rectangles put, the presents checked against a whole one and the pixels
  // found unlike it, and the tones asked for with what sounded. Read by the tests.
  page.stats = {asked: 0, answered: 0, firstFrame: 0, frames: 0, rects: 0, checked: 0,
                unlike: 0, sleeps: 0, tones: []};
  // For the page's test, asked for by `?check-presents` in the address: every present is
  // compared with the whole frame converted afresh.
  page.checkPresents = /[?&]check-presents(&|$)/.test(window.location.search);
  var el = function (id) { return document.getElementById(id); };
  var running = false;  // between the program's start and its end

  // ---- Warning -------------------------------------------------------------------------------

  var kAccepted = 'quorvane.warning-accepted';

  function accepted() {
    try {
      return window.localStorage.getItem(kAccepted) === '1';
    } catch (e) {
      return false;  // no storage (a private window, storage turned off): asked each visit
    }
  }

  // Shows the notice; `then` runs once it is accepted (at the first visit, the program's start).
  function showWarning(then) {
    var box = el('warning');
    var go = el('warning-go');
    box.hidden = false;
    go.textContent = then ? 'Go on' : 'Close';
    go.onclick = function () {
      box.hidden = true;
      if (!then) return;
      try {
        window.localStorage.setItem(kAccepted, '1');
      } catch (e) {
        // remembered for this visit only
      }
      then();
    };
    go.focus();
  }

  // ---- Text screen ---------------------------------------------------------------------------

  var pendingInput = '';  // the rest of the line sent last, not yet read
  var waiter = null;      // the read waiting for a line

  page.write = function (text) {
    var out = el('out');
    out.appendChild(document.createTextNode(text.replace(/\r/g, '')));
    var screen = el('console');
    screen.scrollTop = screen.scrollHeight;
  };

  // A line typed on the page, with its newline, as the program's read gets it.
  page.readLine = function () {
    if (!page.stats.asked) page.stats.asked = performance.now();
    if (pendingInput.length > 0) return Promise.resolve();
    var answer = el('answer');
    answer.hidden = false;
    document.body.dataset.asking = '1';
    if (!touchKeys) answer.focus();
    return new Promise(function (resolve) { waiter = resolve; });
  };

  page.takeInput = function (max) {
    var bytes = new TextEncoder().encode(pendingInput);
    var n = Math.min(max, bytes.length);
    var taken = bytes.subarray(0, n);
    pendingInput = new TextDecoder().decode(bytes.subarray(n));
    return taken;
  };

  function sendAnswer() {
    var answer = el('answer');
    var line = answer.value;
    page.stats.answered = performance.now();
    answer.value = '';
    answer.hidden = true;
    delete document.body.dataset.asking;
    // Echoed as a terminal echoes typing, so the text screen reads as the session went.
    page.write(line + '\n');
    pendingInput += line + '\n';
    if (waiter) {
      var resolve = waiter;
      waiter = null;
      resolve();
    }
  }

  page.finished = function () {
    running = false;
    el('answer').hidden = true;
    delete document.body.dataset.asking;
    document.body.dataset.state = 'ended';
  };

  // An error that escaped from the program: said on the text screen, once, rather than leaving
  // a picture that no longer answers.
  page.fault = function (what) {
    if (!running) return;
    page.close();
    page.write('\nquorvane: the program stopped: ' + what + '\n');
    page.finished();
  };

  // ---- Picture -------------------------------------------------------------------------------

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
      put(context, HEAPU8.buffer, pictureAt.address, pictureAt.width, pictureAt.height,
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

  // The picture as the PNG the window saves: its own pixels, the palette as shown, with the
  // pixel aspect of a 350-line mode (48:35, tall pixels) in a pHYs chunk, named by the moment.
  function savePicture() {
    if (!context) return;
    var picture = page.picture();
    picture.toBlob(function (blob) {
      if (!blob) return;
      blob.arrayBuffer().then(function (bytes) {
        var png = new Uint8Array(bytes);
        if (picture.height === 350) png = withAspect(png, 48, 35);
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([png], {type: 'image/png'}));
        link.download = pictureName(new Date());
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
      });
    }, 'image/png');
  }

  function pictureName(d) {
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    return 'quorvane-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' +
           two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + '.png';
  }

  var crcTable = null;
  function crc32(bytes) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (var n = 0; n < 256; ++n) {
        var c = n;
        for (var k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    var crc = 0xffffffff;
    for (var i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }

  // The PNG with a pHYs chunk (x and y pixels per unit, unit unknown) after its header chunk,
  // which a PNG always starts with: 8 bytes of signature, then IHDR of 13 bytes in 25.
  function withAspect(png, perX, perY) {
    var chunk = new Uint8Array(21);
    var view = new DataView(chunk.buffer);
    view.setUint32(0, 9);
    chunk.set([0x70, 0x48, 0x59, 0x73], 4);  // "pHYs"
    view.setUint32(8, perX);
    view.setUint32(12, perY);
    chunk[16] = 0;
    view.setUint32(17, crc32(chunk.subarray(4, 17)));
    var at = 8 + 25;
    var out = new Uint8Array(png.length + chunk.length);
    out.set(png.subarray(0, at), 0);
    out.set(chunk, at);
    out.set(png.subarray(at), at + chunk.length);
    return out;
  }
  page.withAspect = withAspect;

  // ---- Sleep ---------------------------------------------------------------------------------

  var sleeper = null;  // ends the program's sleep early

  // The program's sleep while it only waits for a key: over at the moment, or at once when
  // page.wake is called (a key, the page shown or hidden).
  page.sleep = function (ms) {
    ++page.stats.sleeps;
    return new Promise(function (resolve) {
      var timer = 0;
      var done = function () {
        clearTimeout(timer);
        if (sleeper === done) sleeper = null;
        resolve();
      };
      timer = setTimeout(done, ms);
      sleeper = done;
    });
  };

  page.wake = function () {
    if (sleeper) sleeper();
  };

  // ---- Keys on the page ----------------------------------------------------------------------

  // The keys a device without a keyboard gets, in the help's groups: [the code our key table
  // reads for the key (its data-key), the character it sends, whether Shift is held, the
  // button's face, what it does]. The , and . keys send the characters their commands take.
  var kQuestionKeys = [
    ['Digit1', '1', false, '1', 'EGA 640 by 350'],
    ['Digit2', '2', false, '2', 'VGA 640 by 350'],
    ['Digit3', '3', false, '3', 'VGA 640 by 480'],
    ['Enter', 'Enter', false, 'Enter', 'Send the answer'],
  ];
  var kGroups = [
    ['Draw', [
      ['Backquote', '`', false, '`', 'Draw nothing'],
      ['Digit1', '1', false, '1', 'Draw lines'],
      ['Digit2', '2', false, '2', 'Draw empty circles'],
      ['Digit3', '3', false, '3', 'Draw arcs'],
      ['Digit4', '4', false, '4', 'Draw filled circles'],
      ['Digit5', '5', false, '5', 'Draw filled ellipses'],
      ['KeyH', 'h', false, 'H', 'Draw black toggle'],
      ['KeyM', 'm', false, 'M', 'Drawing mode toggle'],
      ['+', '+', true, '+', 'Longer draw length'],
      ['Minus', '-', false, '\u2212', 'Shorter draw length'],
      ['Comma', ',', false, ',', 'Less colour change'],
      ['Period', '.', false, '.', 'More colour change'],
    ]],
    ['Palette', [
      ['KeyQ', 'q', false, 'Q', 'Flowing vibrate (flashes)'],
      ['KeyW', 'w', false, 'W', 'Random vibrate (flashes)'],
      ['KeyV', 'v', false, 'V', 'Vibrate (flashes)'],
      ['KeyF', 'f', false, 'F', 'Vibrate mode: fore and back'],
      ['Digit9', '9', false, '9', 'Slower flow stepping'],
      ['Digit0', '0', false, '0', 'Faster flow stepping'],
      ['BracketLeft', '[', false, '[', 'Slower flow speed'],
      ['BracketRight', ']', false, ']', 'Faster flow speed'],
      ['KeyB', 'b', false, 'B', 'Reset background'],
    ]],
    ['Pages', [
      ['KeyX', 'x', false, 'X', 'Switch pages'],
      ['KeyD', 'd', false, 'D', 'Auto-switch pages'],
      ['KeyZ', 'z', false, 'Z', 'Clear screen'],
      ['KeyS', 's', false, 'S', 'Scroll screen'],
    ]],
    ['Bursts', [
      ['KeyI', 'i', false, 'I', 'Ripple centre'],
      ['KeyU', 'u', false, 'U', 'Diamond'],
      ['KeyJ', 'j', false, 'J', 'Diamond wipe'],
      ['KeyT', 't', false, 'T', 'Put pixels'],
      ['KeyY', 'y', false, 'Y', 'Get pixels'],
    ]],
    ['Automatic', [
      ['KeyA', 'a', false, 'A', 'Autorun toggle (flashes)'],
    ]],
    ['', [
      ['Space', ' ', false, 'Space', 'Freeze the picture'],
      ['Escape', 'Escape', false, 'Esc', 'End the program'],
    ]],
  ];

  var touchKeys = false;  // whether the on-screen keys are shown

  function keyButton(k, onPress) {
    var b = document.createElement('button');
    b.type = 'button';
    b.dataset.key = k[0];
    b.textContent = k[3];
    b.setAttribute('aria-label', k[3] + ': ' + k[4]);
    b.title = k[4];
    b.addEventListener('click', function () { onPress(k); });
    return b;
  }

  // A key of the page's keys, as the keyboard gives it: through the same key-down handling.
  function sendKey(k) {
    var code = k[0] === '+' ? 'Equal' : k[0];
    window.dispatchEvent(new KeyboardEvent('keydown', {
      code: code, key: k[1], shiftKey: k[2], bubbles: true, cancelable: true}));
    // Back to the picture, so that a key typed next is not also the button's.
    el('screen').focus({preventScroll: true});
  }

  function answerKey(k) {
    var answer = el('answer');
    if (answer.hidden) return;
    if (k[0] === 'Enter') {
      sendAnswer();
    } else {
      answer.value += k[1];
    }
  }

  function buildKeys() {
    var question = el('keys-question');
    kQuestionKeys.forEach(function (k) { question.appendChild(keyButton(k, answerKey)); });
    var picture = el('keys-picture');
    kGroups.forEach(function (g) {
      var group = document.createElement('div');
      group.className = 'group';
      group.setAttribute('role', 'group');
      if (g[0]) {
        group.setAttribute('aria-label', g[0]);
        var name = document.createElement('span');
        name.className = 'name';
        name.textContent = g[0];
        group.appendChild(name);
      }
      g[1].forEach(function (k) { group.appendChild(keyButton(k, sendKey)); });
      picture.appendChild(group);
    });
  }

  function showTouchKeys(on) {
    touchKeys = on;
    el('keys').hidden = !on;
    if (on) {
      document.body.dataset.keys = '1';
    } else {
      delete document.body.dataset.keys;
    }
    el('bar-keys').setAttribute('aria-pressed', on ? 'true' : 'false');
    if (on) document.activeElement === el('answer') && el('answer').blur();
    page.layout();
  }

  // ---- Tone ----------------------------------------------------------------------------------

  // Browsers let a page make sound only once it has had a key or a click: until then the tone
  // is kept, silent, and starts with the first key.
  var audio = null;
  var wantHz = 0;
  var muted = false;

  // Whether the tone asked for can be carried at the audio's sample rate.
  function audible() {
    return !muted && wantHz > 0 && wantHz < audio.context.sampleRate / 2;
  }

  // Silent for a while, the audio is suspended, so that it costs nothing while no tone sounds;
  // the next tone resumes it.
  var kQuietMs = 1000;
  var quietTimer = 0;

  function applyTone() {
    if (!audio) return;
    var t = audio.context.currentTime;
    var on = audible();
    if (on) audio.osc.frequency.setValueAtTime(wantHz, t);
    // About a fifth of full scale, as in the window: a square wave at full scale hurts.
    audio.gain.gain.setValueAtTime(on ? 0.18 : 0, t);
    clearTimeout(quietTimer);
    if (on) {
      if (audio.context.state === 'suspended') audio.context.resume().catch(function () {});
    } else {
      quietTimer = setTimeout(function () {
        if (!audible() && audio.context.state === 'running') {
          audio.context.suspend().catch(function () {});
        }
      }, kQuietMs);
    }
  }

  function unlockAudio() {
    if (audio) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      var context = new Context();
      var osc = context.createOscillator();
      var gain = context.createGain();
      osc.type = 'square';
      gain.gain.value = 0;
      osc.connect(gain);
      gain.connect(context.destination);
      osc.start();
      audio = {context: context, osc: osc, gain: gain};
      applyTone();
    } catch (e) {
      audio = null;  // no audio device: silence, never an error
    }
  }

  page.tone = function (hz) {
    wantHz = hz;
    applyTone();
    if (page.stats.tones.length < 100) page.stats.tones.push({hz: hz, sounding: page.sounding()});
  };

  // What is sounding: the tone's frequency, or 0 while it is off, muted or the page has had no
  // key.
  page.sounding = function () {
    if (!audio || audio.context.state === 'closed') return 0;
    return audible() ? wantHz : 0;
  };
  page.audioState = function () { return audio ? audio.context.state : 'none'; };

  // ---- Start ---------------------------------------------------------------------------------

  // A tap (or click) on the picture is Enter, a key with no command: it closes the help window
  // and ends a frozen picture as any key would, and does nothing else.
  function tapOnPicture(e) {
    if (e.button !== 0) return;
    sendKey(['Enter', 'Enter', false]);
  }

  function start() {
    buildKeys();
    el('answer').addEventListener('keydown', function (e) {
      if (e.key === 'Enter') {
        e.preventDefault();
        sendAnswer();
      }
    });
    // Keep the answer line in reach: a click anywhere on the text screen goes back to it,
    // unless text is being selected there.
    el('console').addEventListener('mouseup', function () {
      var answer = el('answer');
      if (!answer.hidden && !touchKeys && String(window.getSelection()).length === 0) {
        answer.focus();
      }
    });
    el('screen').addEventListener('click', tapOnPicture);
    el('bar-full').addEventListener('click', function () {
      sendKey(['F11', 'F11', false]);
      if (!running || document.body.dataset.state !== 'picture') page.toggleFullScreen();
    });
    el('bar-mute').addEventListener('click', function () {
      muted = !muted;
      el('bar-mute').setAttribute('aria-pressed', muted ? 'true' : 'false');
      el('bar-mute').textContent = muted ? 'Sound off' : 'Sound on';
      applyTone();
    });
    el('bar-save').addEventListener('click', savePicture);
    el('bar-keys').addEventListener('click', function () { showTouchKeys(!touchKeys); });
    el('bar-warning').addEventListener('click', function (e) {
      e.preventDefault();
      showWarning(null);
    });
    window.addEventListener('keydown', unlockAudio, true);
    window.addEventListener('pointerdown', unlockAudio, true);
    // A device whose pointer is a finger gets the keys at once; any other at its first touch.
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showTouchKeys(true);
    window.addEventListener('touchstart', function () {
      if (!touchKeys) showTouchKeys(true);
    }, {capture: true, once: true, passive: true});
    window.addEventListener('error', function (e) { page.fault(e.message || String(e.error)); });
    window.addEventListener('unhandledrejection', function (e) { page.fault(String(e.reason)); });
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }

  // The program starts once the warning is accepted, at once after that first time.
  page.beforeRun = function () {
    running = true;
    document.body.dataset.state = 'text';
    if (accepted()) return;
    addRunDependency('qv-warning');
    var ask = function () {
      document.body.dataset.state = 'warning';
      showWarning(function () {
        document.body.dataset.state = 'text';
        removeRunDependency('qv-warning');
      });
    };
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', ask);
    } else {
      ask();
    }
  };

  return page;
})();

Module['preRun'] = [Module['qvPage'].beforeRun];
Module['print'] = function (text) { Module['qvPage'].write(text + '\n'); };
Module['printErr'] = function (text) { Module['qvPage'].write(text + '\n'); };
// A fault of the build or the browser stops the program: say so on the text screen rather than
// leaving a still picture.
Module['onAbort'] = function (what) { Module['qvPage'].fault(what); };
