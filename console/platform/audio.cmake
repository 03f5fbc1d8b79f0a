# The speaker and its step clock: the audio device through SDL2, a WAV file, a silent timer.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(Threads REQUIRED)

add_library(gd_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio_synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_silent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_wav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_speaker.cpp)
target_link_libraries(gd_audio PRIVATE PkgConfig::SDL2 PUBLIC Threads::Threads)
gamedays_warnings(gd_audio)
