# The cross build for 64-bit Windows with Debian's mingw-w64, posix thread model (C++20's
# threads need it), everything linked statically: beside the programs there is nothing but
# Windows' own DLLs. SDL2 and libpng are found in QV_WINDOWS_LIBS, where scripts/windows-libs
# builds them from Debian's source packages; zlib and the Windows headers come with mingw-w64.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQV_WINDOWS_LIBS=DIR ...

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_TRIPLET}-windres)

# Compilation tests made while configuring see the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_WINDOWS_LIBS)
set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_TRIPLET} ${QV_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A missing DLL stops a Windows program before it starts, without a word: the C and C++
# runtimes and the thread library go into each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# zlib too (FindZLIB would take its DLL).
set(ZLIB_USE_STATIC_LIBS ON)
