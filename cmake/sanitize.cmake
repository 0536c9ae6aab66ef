# The sanitizer build runs the end-to-end scripts on the sanitized binary too: AddressSanitizer
# and UndefinedBehaviorSanitizer stop the program at the first fault, and a report on stderr
# fails the script. LeakSanitizer is left out there: the real window loads the system's GL
# driver and D-Bus, which keep small allocations to the end, and SDL unloads the driver before
# the leak check runs, so its leaks show as "unknown module" and cannot be told from ours. The
# program's own allocations are leak-checked by LeakSanitizer in the unit tests, which reach
# every path on the headless backend, and by valgrind on the real binary (make memcheck).
if(QV_SANITIZE)
  file(GLOB QV_SANITIZE_E2E CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*_test.sh)
  foreach(script ${QV_SANITIZE_E2E})
    get_filename_component(name ${script} NAME_WE)
    # The tests are added after this file is read: set their environment once they exist.
    cmake_language(DEFER CALL set_property TEST e2e.${name} APPEND PROPERTY ENVIRONMENT
                   "ASAN_OPTIONS=detect_leaks=0" "UBSAN_OPTIONS=print_stacktrace=1")
  endforeach()
endif()
