// The sleep the program takes at each refresh, which a key cuts short.
// Part of the page script (see page.cmake); the parts share one scope.

var sleeper = null;  // ends the program's sleep early

// The program's sleep while it only waits for a key: over at the moment, or at once when
// page.wake is called (a key, the page shown or hidden).
page.sleep = function (ms) {
  ++page.stats.sleeps;
  return new Promise(function (resolve) {
    var timer = 0;
    var done = function () {
      clearTimeout(timer);
      if (sleeper === done) sleeper = null;
      resolve();
    };
    timer = setTimeout(done, ms);
    sleeper = done;
  });
};

page.wake = function () {
  if (sleeper) sleeper();
};
