// The warning shown before the first run, and again from the bar.
// Part of the page script (see page.cmake); the parts share one scope.

var kAccepted = 'quorvane.warning-accepted';
var acceptedNow = false;  // accepted in this visit, also where nothing can be stored

function accepted() {
  if (acceptedNow) return true;
  try {
    return window.localStorage.getItem(kAccepted) === '1';
  } catch (e) {
    return false;  // no storage (a private window, storage turned off): asked each visit
  }
}

// Shows the notice; `then` runs once it is accepted (at the first visit, the program's start).
// Shown again from the bar, it is closed by its button or by Esc (dialogs.js).
function showWarning(then) {
  var box = el('warning');
  var go = el('warning-go');
  var before = document.activeElement;
  box.hidden = false;
  go.textContent = then ? 'Go on' : 'Close';
  if (then) {
    delete go.dataset.cancel;
  } else {
    go.dataset.cancel = '';
  }
  go.onclick = function () {
    box.hidden = true;
    if (!then) {
      focusAfterDialog(before);
      return;
    }
    acceptedNow = true;
    try {
      window.localStorage.setItem(kAccepted, '1');
    } catch (e) {
      // remembered for this visit only
    }
    then();
  };
  go.focus();
}
