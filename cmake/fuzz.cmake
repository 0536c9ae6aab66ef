# The keystroke driver behind the fuzz target and the robustness tests, and with QV_FUZZ=ON
# (clang only) the libFuzzer target itself, everything instrumented with ASan and UBSan.
# Included by CMakeLists.txt once the platform and program libraries are defined.

add_library(qv_keydriver STATIC ${CMAKE_SOURCE_DIR}/fuzz/key_driver.cpp)
target_include_directories(qv_keydriver PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_keydriver PUBLIC qv_shell qv_headless)
qv_platform_internal(qv_keydriver)

option(QV_FUZZ "Build the libFuzzer target quorvane_fuzz (clang)" OFF)
if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang++ (libFuzzer): configure with CMAKE_CXX_COMPILER=clang++")
  endif()
  # Warnings that clang gives and the main gcc build does not are shown but do not stop the
  # fuzz build: it is here to find faults at run time.
  set(QV_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -Wno-error)
  foreach(lib qv_platform qv_headless qv_common qv_ui qv_effects qv_shell qv_keydriver)
    target_compile_options(${lib} PRIVATE ${QV_FUZZ_FLAGS})
  endforeach()
  add_executable(quorvane_fuzz ${CMAKE_SOURCE_DIR}/fuzz/fuzz_keys.cpp)
  target_compile_options(quorvane_fuzz PRIVATE ${QV_FUZZ_FLAGS})
  target_link_options(quorvane_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(quorvane_fuzz PRIVATE qv_keydriver)
  qv_platform_internal(quorvane_fuzz)
endif()
