// What the program's start-up takes from the page: its set-up step, where its text goes, and
// what to do when it stops. After the parts, outside their scope.

Module['preRun'] = [Module['qvPage'].beforeRun];
Module['print'] = function (text) { Module['qvPage'].write(text + '\n'); };
Module['printErr'] = function (text) { Module['qvPage'].write(text + '\n'); };
// A fault of the build or the browser stops the program: say so on the text screen rather than
// leaving a still picture.
Module['onAbort'] = function (what) { Module['qvPage'].fault(what); };
