// Start: the bar's buttons, the answer line's handlers, the tap on the picture, and the runs, the
// first once the warning is accepted.
// Part of the page script (see page.cmake); the parts share one scope.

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
  el('bar-record').addEventListener('click', toggleRecording);
  el('bar-link').addEventListener('click', copyLink);
  el('bar-link-text').addEventListener('blur', function () { el('bar-link-text').hidden = true; });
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
  el('again').addEventListener('click', runAgain);
}
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', start);
} else {
  start();
}

// Each run of the program starts on a clear text screen; before the first, the warning must be
// accepted, and the run holds its start back until it is. "Run again" starts a new run (see
// first_run.js).
page.beforeRun = function (holdBack, release) {
  running = true;
  el('out').textContent = '';
  newTextScreen();
  el('again').hidden = true;
  document.body.dataset.state = 'text';
  if (accepted() && !linkTypesKeys()) return;
  el('warning-link').hidden = !linkTypesKeys();
  holdBack('qv-warning');
  var ask = function () {
    document.body.dataset.state = 'warning';
    showWarning(function () {
      document.body.dataset.state = 'text';
      release('qv-warning');
    });
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', ask);
  } else {
    ask();
  }
};

// The factory by its global name: inside the program's script, where this part runs, the name
// alone is the run's own settings.
function runAgain() {
  if (running) return;
  running = true;
  el('again').hidden = true;
  window['Quorvane']();
}
