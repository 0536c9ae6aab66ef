// Copy link: a link to this page that replays the run up to now, which the program writes (its
// mode, its seed and every key that went in, each with its moment).
// Part of the page script (see page.cmake); the parts share one scope.

var kCopiedMs = 2500;  // how long the button says what it did

// The link: this page's address with the run's query in place of its own.
function runLink() {
  var query = typeof _qv_page_link === 'function' ? UTF8ToString(_qv_page_link()) : '';
  return window.location.href.split(/[?#]/)[0] + (query ? '?' + query : '');
}

function copyLink() {
  var link = runLink();
  page.stats.link = link;
  var button = el('bar-link');
  var box = el('bar-link-text');
  var say = function (text) {
    button.textContent = text;
    setTimeout(function () { button.textContent = 'Copy link'; }, kCopiedMs);
  };
  // Where the clipboard is not to be had (some browsers refuse it to a page opened from the
  // disk), the link is shown selected for the user to copy.
  var show = function () {
    box.value = link;
    box.hidden = false;
    box.focus();
    box.select();
    var copied = false;
    try {
      copied = document.execCommand('copy');
    } catch (e) {
      copied = false;
    }
    say(copied ? 'Link copied' : 'Copy the link');
  };
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(link).then(function () {
      box.hidden = true;
      say('Link copied');
    }, show);
  } else {
    show();
  }
  // Back to the picture, so that a key typed next is not also the button's.
  if (box.hidden) el('screen').focus({preventScroll: true});
}

// Whether the page's address types keys: then the warning comes first even when it was
// accepted before, since another person's keys may start the flashing effects.
function linkTypesKeys() {
  return /[?&](keys|at)=/.test(window.location.search);
}
