// The first run of the program, as the page loads. After the program, outside it
// (--extern-post-js), where Quorvane, which makes a run, is defined.
Quorvane();
