// Record: the picture as the page shows it and its tone, recorded by the browser
// (MediaRecorder on the view canvas's stream and the tone's audio), and offered as a file
// named by the moment when stopped. The button says that it records while it does.
// Part of the page script (see page.cmake); the parts share one scope.

var recorder = null;
var recordParts = [];

// The first kind of file this browser records: WebM (VP9 or VP8, Opus), else MP4.
function recordingType() {
  var kinds = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm',
               'video/mp4'];
  for (var i = 0; i < kinds.length; ++i) {
    if (MediaRecorder.isTypeSupported(kinds[i])) return kinds[i];
  }
  return '';
}

function showRecording(on, label) {
  var button = el('bar-record');
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
  button.textContent = label || (on ? 'Stop recording' : 'Record');
  if (on) document.body.dataset.recording = '1';
  else delete document.body.dataset.recording;
}

function startRecording() {
  var view = el('view');
  if (typeof MediaRecorder === 'undefined' || !view.captureStream) {
    showRecording(false, 'Record (not in this browser)');
    return;
  }
  unlockAudio();
  var stream = view.captureStream(60);
  // The tone goes to the recording as well as to the speakers; the audio stays awake while it
  // records, so that the sound track runs on through the silences.
  if (audio) {
    var tap = audio.context.createMediaStreamDestination();
    audio.gain.connect(tap);
    tap.stream.getAudioTracks().forEach(function (t) { stream.addTrack(t); });
    if (audio.context.state === 'suspended') audio.context.resume().catch(function () {});
  }
  var type = recordingType();
  try {
    recorder = new MediaRecorder(stream, type ? {mimeType: type} : undefined);
  } catch (e) {
    recorder = null;
    showRecording(false, 'Record (not in this browser)');
    return;
  }
  recordParts = [];
  var started = new Date();
  recorder.ondataavailable = function (e) {
    if (e.data && e.data.size > 0) recordParts.push(e.data);
  };
  recorder.onstop = function () {
    var kind = recorder.mimeType || type || 'video/webm';
    var blob = new Blob(recordParts, {type: kind.split(';')[0]});
    var ext = kind.indexOf('mp4') >= 0 ? '.mp4' : '.webm';
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = pictureName(started).replace(/\.png$/, ext);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    stream.getTracks().forEach(function (t) { t.stop(); });
    recorder = null;
    recordParts = [];
    showRecording(false);
    applyTone();
  };
  recorder.start(1000);
  showRecording(true);
}

function toggleRecording() {
  if (recorder) {
    if (recorder.state !== 'inactive') recorder.stop();
  } else {
    startRecording();
  }
}
