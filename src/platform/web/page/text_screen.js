// The text screen: the page's own text, where the answer line is typed, and the program's end or
// fault shown there.
// Part of the page script (see page.cmake); the parts share one scope.

var pendingInput = '';  // the rest of the line sent last, not yet read
var waiter = null;      // the read waiting for a line

// What a run before left on the text screen's input is not the next run's.
function newTextScreen() {
  pendingInput = '';
  waiter = null;
}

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

// The run is over: "Run again" below the text starts another.
page.finished = function () {
  running = false;
  el('answer').hidden = true;
  delete document.body.dataset.asking;
  document.body.dataset.state = 'ended';
  var again = el('again');
  again.hidden = false;
  again.focus({preventScroll: true});
  var screen = el('console');
  screen.scrollTop = screen.scrollHeight;
};

// An error that escaped from the program: said on the text screen, once, rather than leaving
// a picture that no longer answers.
page.fault = function (what) {
  if (!running) return;
  page.close();
  page.write('\nquorvane: the program stopped: ' + what + '\n');
  page.finished();
};
