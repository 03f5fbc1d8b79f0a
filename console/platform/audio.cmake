# The speaker and its step clock: the audio device through SDL2, a WAV file, a silent timer.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(Threads REQUIRED)

add_library(gd_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio_synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_wav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_speaker.cpp)
# SDL is loaded when the first tone sounds, so only its headers are used here.
target_include_directories(gd_audio PRIVATE ${SDL2_INCLUDE_DIRS})
target_link_libraries(gd_audio PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
gamedays_warnings(gd_audio)
