// The warning shown before the first run, and again from the bar; and flashing reduced, chosen
// there or on the bar.
// Part of the page script (see page.cmake); the parts share one scope.

var kAccepted = 'quorvane.warning-accepted';
var kReduced = 'quorvane.flashing-reduced';
var acceptedNow = false;  // accepted in this visit, also where nothing can be stored

function stored(key) {
  try {
    return window.localStorage.getItem(key);
  } catch (e) {
    return null;  // no storage (a private window, storage turned off): asked each visit
  }
}

function store(key, value) {
  try {
    window.localStorage.setItem(key, value);
  } catch (e) {
    // remembered for this visit only
  }
}

function accepted() {
  return acceptedNow || stored(kAccepted) === '1';
}

// Whether the browser asks for less motion: flashing reduced is then the default.
function prefersReducedMotion() {
  return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
}

// Flashing reduced: as last chosen here, or else as the browser asks.
var reduced = stored(kReduced) === null ? prefersReducedMotion() : stored(kReduced) === '1';
var programFollows = false;  // the program took the setting at its start and follows changes

function showReduced() {
  var b = el('bar-flashing');
  if (!b) return;
  b.setAttribute('aria-pressed', reduced ? 'true' : 'false');
  b.textContent = reduced ? 'Flashing reduced' : 'Full flashing';
}

function setReduced(on) {
  reduced = on;
  store(kReduced, on ? '1' : '0');
  showReduced();
  if (programFollows && running) Module['_qv_reduce_flashing'](on ? 1 : 0);
}

// The program asks once, at its start; after that the bar's switch tells it.
page.startFlashing = function () {
  programFollows = true;
  return reduced;
};

// Shows the notice; `then` runs once it is accepted (at the first visit, the program's start).
// At the first visit it offers both ways on, the one with flashing reduced first in line when the
// browser asks for less motion. Shown again from the bar, it is closed by its button or by Esc
// (dialogs.js), or reduces flashing if it is not.
function showWarning(then) {
  var box = el('warning');
  var go = el('warning-go');
  var calm = el('warning-reduced');
  var before = document.activeElement;
  box.hidden = false;
  go.textContent = then ? 'Go on' : 'Close';
  calm.textContent = then ? 'Go on with flashing reduced' : 'Reduce flashing';
  calm.hidden = !then && reduced;
  if (then) {
    delete go.dataset.cancel;
  } else {
    go.dataset.cancel = '';
  }
  var first = then && prefersReducedMotion() ? calm : go;
  go.classList.toggle('default', first === go);
  calm.classList.toggle('default', first === calm);
  var close = function (reduce) {
    box.hidden = true;
    if (reduce !== null) setReduced(reduce);
    if (!then) {
      focusAfterDialog(before);
      return;
    }
    acceptedNow = true;
    store(kAccepted, '1');
    then();
  };
  go.onclick = function () { close(then ? false : null); };
  calm.onclick = function () { close(true); };
  first.focus();
}
