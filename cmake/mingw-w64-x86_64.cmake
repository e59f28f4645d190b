# Cross build for 64-bit Windows with Debian's MinGW-w64 (package g++-mingw-w64-x86-64).
# The posix-threads variant is used because GoogleTest needs std::thread and std::mutex, which
# the win32-threads variant lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KEVROLA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KEVROLA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KEVROLA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KEVROLA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KEVROLA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static libgcc, libstdc++ and winpthread: the executables run on a bare Windows (or Wine)
# without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Lets ctest run the Windows executables on the build machine when Wine is there.
find_program(KEVROLA_WINE NAMES wine64 wine)
if(KEVROLA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KEVROLA_WINE})
endif()
