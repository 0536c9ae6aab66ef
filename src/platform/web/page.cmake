# Makes the page script that Emscripten runs before the program (--pre-js) from its parts in
# page/: the parts in the order given, in one scope that makes the page object (Module.qvPage),
# then the program's start-up hooks. Each run of the program runs the script anew: the page
# object is made at the first, and every later run is given the same one. Run by the build:
# cmake -DOUT=file -DPARTS=a.js|b.js|... -DHOOKS=hooks.js -P page.cmake

set(text "// The page side of the browser backend, run before the program starts, made by the build\n")
string(APPEND text "// from src/platform/web/page/: the warning and the dialogs, the text screen, the picture,\n")
string(APPEND text "// the saved picture, the copied link, the sleep, the on-screen keys, the tone, the\n")
string(APPEND text "// recording and the bar. The program's C++ side reaches them through small EM_JS functions.\n\n")
string(APPEND text "if (!window['Module']) window['Module'] = {'qvPage': (function () {\n")
string(REPLACE "|" ";" PARTS "${PARTS}")
foreach(part ${PARTS})
  file(READ "${part}" body)
  string(APPEND text "${body}\n")
endforeach()
string(APPEND text "return page;\n})()};\nModule['qvPage'] = window['Module']['qvPage'];\n\n")
file(READ "${HOOKS}" body)
string(APPEND text "${body}")
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
