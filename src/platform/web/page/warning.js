// The warning shown before the first run, and again from the bar.
// Part of the page script (see page.cmake); the parts share one scope.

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
