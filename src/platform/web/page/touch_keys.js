// The on-screen keys for a device without a keyboard, in the help's groups.
// Part of the page script (see page.cmake); the parts share one scope.

// The keys a device without a keyboard gets, in the help's groups. Each button says what it
// sends, as a keyboard's key-down would carry it: [the key's code as our key table reads it
// (the button's data-key), the character, whether Shift is held, the button's face, what it
// does]. A shifted character is its key's code with Shift (+ is Equal with Shift, % would be
// Digit5 with Shift); the , and . keys send the characters their commands take.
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
    ['Equal', '+', true, '+', 'Longer draw length'],
    ['Minus', '-', false, '\u2212', 'Shorter draw length'],
    ['Comma', ',', false, ',', 'Less colour change'],
    ['Period', '.', false, '.', 'More colour change'],
  ]],
  ['Palette', [
    ['KeyQ', 'q', false, 'Q', 'Flowing vibrate (flashes)'],
    ['KeyW', 'w', false, 'W', 'Random vibrate (flashes)'],
    ['KeyV', 'v', false, 'V', 'Page flicker (flashes)'],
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
  ]],
  ['End', [
    ['Escape', 'Escape', false, 'Esc', 'End the program'],
  ]],
];

// Esc ends the run, and one slip of a finger must not: its first tap only arms it, saying so
// on its face, for kArmedMs; a second tap within that time sends it, and so does holding it
// down for kHoldMs.
var kArmedMs = 3000;
var kHoldMs = 700;

function deliberateKeyButton(k, onPress) {
  var armed = 0;      // the timer that disarms it, while armed
  var holding = 0;    // the timer that sends it, while held
  var held = false;   // sent by a hold: the click that ends the hold sends nothing
  // Its own click (a tap, a click, Enter or Space on it) arms it or, armed, sends it.
  var b = keyButton(k, function () {
    if (held) {
      held = false;
    } else if (armed) {
      send();
    } else {
      b.classList.add('armed');
      b.textContent = k[3] + ' again';
      b.setAttribute('aria-label', k[3] + ': tap again, or hold, to ' + k[4].toLowerCase());
      armed = setTimeout(disarm, kArmedMs);
    }
  });
  var label = b.getAttribute('aria-label');
  var disarm = function () {
    clearTimeout(armed);
    armed = 0;
    b.classList.remove('armed');
    b.textContent = k[3];
    b.setAttribute('aria-label', label);
  };
  var send = function () {
    disarm();
    onPress(k);
  };
  b.addEventListener('pointerdown', function () {
    held = false;
    clearTimeout(holding);
    holding = setTimeout(function () {
      holding = 0;
      held = true;
      send();
    }, kHoldMs);
  });
  var release = function () {
    clearTimeout(holding);
    holding = 0;
  };
  ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) {
    b.addEventListener(type, release);
  });
  // A long press is the hold, not the browser's menu.
  b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  return b;
}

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
  window.dispatchEvent(new KeyboardEvent('keydown', {
    code: k[0], key: k[1], shiftKey: k[2], bubbles: true, cancelable: true}));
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
    if (g[0] === 'End') group.classList.add('end');
    g[1].forEach(function (k) {
      group.appendChild(k[0] === 'Escape' ? deliberateKeyButton(k, sendKey) : keyButton(k, sendKey));
    });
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
