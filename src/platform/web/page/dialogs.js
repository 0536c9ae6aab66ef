// The page's dialogs: the warning, and any other element of role "dialog". While one is shown,
// no key reaches the program and nothing behind it can be clicked or take the focus; Esc closes
// it as the button of it marked data-cancel does (a dialog without one, as the warning before
// the first run, is closed only by its own buttons).
// Part of the page script (see page.cmake); the parts share one scope.

function openDialog() {
  return document.querySelector('[role="dialog"]:not([hidden])');
}

// Before the program's own key handler, which the window's capture phase reaches after this
// one (it is installed when the picture opens, long after the page script ran): a key stops
// here while a dialog is shown. Enter and Space still work the dialog's focused button, which
// their default action does.
window.addEventListener('keydown', function (e) {
  var dialog = openDialog();
  if (!dialog) return;
  e.stopImmediatePropagation();
  if (e.key !== 'Escape') return;
  e.preventDefault();
  var cancel = dialog.querySelector('[data-cancel]');
  if (cancel) cancel.click();
}, true);

// Everything beside a shown dialog is inert: no click, tap or focus reaches it.
function markInert() {
  var dialog = openDialog();
  Array.prototype.forEach.call(document.body.children, function (child) {
    child.inert = dialog !== null && !child.contains(dialog);
  });
}
new MutationObserver(markInert).observe(document.documentElement, {
  subtree: true, attributes: true, attributeFilter: ['hidden']});

// Where the keyboard goes once a dialog is closed: to the picture while it is shown, else to the
// answer line while a question waits, else back where it was.
function focusAfterDialog(before) {
  markInert();
  if (document.body.dataset.state === 'picture') {
    el('screen').focus({preventScroll: true});
  } else if (!el('answer').hidden && !touchKeys) {
    el('answer').focus();
  } else if (before && before !== document.body && document.contains(before)) {
    before.focus({preventScroll: true});
  }
}
