# Cross build for 64-bit Windows with Debian's MinGW-w64 (package g++-mingw-w64-x86-64).
# The posix-threads variant: GoogleTest needs std::thread and std::mutex, which the
# win32-threads variant lacks, and the Qt for Windows the project builds against was compiled
# with it, so the program and Qt share one C++ runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KEVROLA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KEVROLA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KEVROLA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KEVROLA_MINGW_PREFIX}-windres)

# Appended, so a Qt for Windows named on the command line (-DCMAKE_FIND_ROOT_PATH=...) stays
# a root its packages are found under.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KEVROLA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime is not linked statically: the program hands C++ objects to Qt's DLLs, which
# use the runtime DLLs (libstdc++-6, libgcc_s_seh-1, libwinpthread-1), so the executables use
# the same ones, deployed beside them. Where they are, for the deploy step and for Wine:
set(KEVROLA_MINGW_RUNTIME_DIRS
    /usr/lib/gcc/${KEVROLA_MINGW_PREFIX}/12-posix
    /usr/${KEVROLA_MINGW_PREFIX}/lib)
