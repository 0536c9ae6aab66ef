// The page object the program reaches (Module.qvPage), the figures the tests read, and what every
// part of the page shares.
// Part of the page script (see page.cmake); the parts share one scope.

var page = {};
// Moments (performance.now(), ms since the page began loading) and counts that show how the
// page does: the first question, the last answer sent, the first picture and the pictures
// shown since, the rectangles put, the presents checked against a whole one and the pixels
// found unlike it, the tones asked for with what sounded, and the link last copied. Read by the
// tests.
page.stats = {link: '', asked: 0, answered: 0, firstFrame: 0, frames: 0, rects: 0, checked: 0,
              unlike: 0, sleeps: 0, tones: []};
// For the page's test, asked for by `?check-presents` in the address: every present is
// compared with the whole frame converted afresh.
page.checkPresents = /[?&]check-presents(&|$)/.test(window.location.search);
var el = function (id) { return document.getElementById(id); };
var running = false;  // between the program's start and its end
