// The tone, through Web Audio, unlocked at the first key or touch.
// Part of the page script (see page.cmake); the parts share one scope.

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
      if (!audible() && !recorder && audio.context.state === 'running') {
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
