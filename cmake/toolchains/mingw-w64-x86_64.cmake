# Cross-builds the Windows programs with Debian's MinGW-w64 (posix thread model, so
# std::thread works) and runs them, tests included, under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLLMERE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOLLMERE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLLMERE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLLMERE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLLMERE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine has no libgcc, libstdc++ or winpthread DLLs; without them a program ends at
# once with code 53 and no message.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TOLLMERE_WINE wine)
if(TOLLMERE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLLMERE_WINE})
endif()
