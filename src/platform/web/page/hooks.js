// What the program's start-up takes from the page: its set-up step, where its text goes, and
// what to do when it stops. After the parts, outside their scope.

// What the page reaches of the run itself: its means of holding its start back (for the
// warning), and its memory as it is now (it grows), where the picture's pixels are. The page
// outlives each run, so it is told at each.
Module['preRun'] = [function () {
  Module['qvPage'].programMemory = function () { return HEAPU8.buffer; };
  Module['qvPage'].beforeRun(addRunDependency, removeRunDependency);
}];
Module['print'] = function (text) { Module['qvPage'].write(text + '\n'); };
Module['printErr'] = function (text) { Module['qvPage'].write(text + '\n'); };
// A fault of the build or the browser stops the program: say so on the text screen rather than
// leaving a still picture.
Module['onAbort'] = function (what) { Module['qvPage'].fault(what); };
