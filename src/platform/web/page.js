// The page side of the browser backend, run before the program starts: the text screen (the
// page's own text, where the answer is typed), the picture (a canvas at the picture's size,
// shown scaled on a canvas that fills the browser window), full screen and the tone. The
// program's C++ side reaches these through small EM_JS functions.

Module['qvPage'] = (function () {
  var page = {};
  // Moments (performance.now(), ms since the page began loading) and counts that show how the
  // page does: the first question, the last answer sent, the first picture and the pictures
  // shown since, and the tones asked for with what sounded. Read by the end-to-end test.
  page.stats = {asked: 0, answered: 0, firstFrame: 0, frames: 0, tones: []};
  var el = function (id) { return document.getElementById(id); };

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
    answer.focus();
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
    el('answer').hidden = true;
    document.body.dataset.state = 'ended';
  };

  // ---- Picture -------------------------------------------------------------------------------

  var stage = null;  // the picture at an integer multiple of its size, for sharp scaling
  var context = null;  // the picture's, made with it in page.open
  var image = null;  // a frame's pixels at the picture's size

  page.open = function (width, height) {
    var picture = el('picture');
    picture.width = width;
    picture.height = height;
    context = picture.getContext('2d');
    if (!context) return false;
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    image = context.createImageData(width, height);
    el('console').hidden = true;
    el('screen').hidden = false;
    document.body.dataset.state = 'picture';
    window.addEventListener('resize', page.draw);
    page.draw();
    return true;
  };

  page.close = function () {
    window.removeEventListener('resize', page.draw);
    el('screen').hidden = true;
    el('console').hidden = false;
    document.body.dataset.state = 'text';
    if (document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(function () {});
    }
  };

  // A frame as RGBA bytes at the picture's size.
  page.present = function (rgba) {
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    page.draw();
    if (!page.stats.firstFrame) page.stats.firstFrame = performance.now();
    ++page.stats.frames;
  };

  // The picture at 4:3, letterboxed, crisp with even rows: nearest sampling up to the integer
  // multiple of the picture at or above the output size, then linear down to the output. When
  // the output is an exact multiple the first step alone does it.
  page.draw = function () {
    var picture = el('picture');
    var screen = el('screen');
    if (screen.hidden) return;
    var ratio = window.devicePixelRatio || 1;
    var ow = Math.max(1, Math.round(screen.clientWidth * ratio));
    var oh = Math.max(1, Math.round(screen.clientHeight * ratio));
    if (screen.width !== ow || screen.height !== oh) {
      screen.width = ow;
      screen.height = oh;
    }
    var pw = ow;
    var ph = Math.floor(ow * 3 / 4);
    if (ph > oh) {
      ph = oh;
      pw = Math.floor(oh * 4 / 3);
    }
    var x = (ow - pw) >> 1;
    var y = (oh - ph) >> 1;
    var ctx = screen.getContext('2d', {alpha: false});
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, ow, oh);
    var w = picture.width;
    var h = picture.height;
    if (pw % w === 0 && ph % h === 0) {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(picture, x, y, pw, ph);
      return;
    }
    var tw = Math.ceil(pw / w) * w;
    var th = Math.ceil(ph / h) * h;
    if (!stage) stage = document.createElement('canvas');
    if (stage.width !== tw || stage.height !== th) {
      stage.width = tw;
      stage.height = th;
    }
    var sctx = stage.getContext('2d');
    sctx.imageSmoothingEnabled = false;
    sctx.drawImage(picture, 0, 0, tw, th);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'low';
    ctx.drawImage(stage, x, y, pw, ph);
  };

  page.toggleFullScreen = function () {
    if (document.fullscreenElement) {
      if (document.exitFullscreen) document.exitFullscreen().catch(function () {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().then(page.draw).catch(function () {});
    }
  };

  // ---- Tone ----------------------------------------------------------------------------------

  // Browsers let a page make sound only once it has had a key or a click: until then the tone
  // is kept, silent, and starts with the first key.
  var audio = null;
  var wantHz = 0;

  // Whether the tone asked for can be carried at the audio's sample rate.
  function audible() {
    return wantHz > 0 && wantHz < audio.context.sampleRate / 2;
  }

  function applyTone() {
    if (!audio) return;
    var t = audio.context.currentTime;
    var on = audible();
    if (on) audio.osc.frequency.setValueAtTime(wantHz, t);
    // About a fifth of full scale, as in the window: a square wave at full scale hurts.
    audio.gain.gain.setValueAtTime(on ? 0.18 : 0, t);
  }

  function unlockAudio() {
    if (audio) {
      if (audio.context.state === 'suspended') audio.context.resume();
      return;
    }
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

  // What is sounding: the tone's frequency, or 0 while it is off or the page has had no key.
  page.sounding = function () {
    if (!audio || audio.context.state === 'closed') return 0;
    return audible() ? wantHz : 0;
  };
  page.audioState = function () { return audio ? audio.context.state : 'none'; };

  // ---- Start ---------------------------------------------------------------------------------

  function start() {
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
      if (!answer.hidden && String(window.getSelection()).length === 0) answer.focus();
    });
    window.addEventListener('keydown', unlockAudio, true);
    window.addEventListener('mousedown', unlockAudio, true);
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }

  return page;
})();

Module['print'] = function (text) { Module['qvPage'].write(text + '\n'); };
Module['printErr'] = function (text) { Module['qvPage'].write(text + '\n'); };
// A fault of the build or the browser stops the program: say so on the text screen rather than
// leaving a still picture.
Module['onAbort'] = function (what) {
  Module['qvPage'].close();
  Module['qvPage'].write('\nquorvane: the program stopped: ' + what + '\n');
  Module['qvPage'].finished();
};
