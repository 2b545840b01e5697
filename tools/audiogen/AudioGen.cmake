# Builds the clip generator and runs it into the build tree's assets folder, so every build
# that links the audio library has its clips in ${RG_BUILD_ASSETS_DIR}/Audio (beside bin/).
# Defines the targets `audiogen` and `audio_clips` and the variable RG_AUDIO_CLIP_DIR.

include_guard(GLOBAL)

if(NOT RG_BUILD_ASSETS_DIR)
  set(RG_BUILD_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
endif()
set(RG_AUDIO_CLIP_DIR ${RG_BUILD_ASSETS_DIR}/Audio)

add_executable(audiogen ${CMAKE_SOURCE_DIR}/tools/audiogen/AudioGen.cpp)
target_compile_options(audiogen PRIVATE ${RG_WARNINGS})
if(EMSCRIPTEN)
  # The web build runs it under node, writing to the real folder.
  target_link_options(audiogen PRIVATE -sNODERAWFS=1)
endif()

set(rg_audio_clips)
foreach(id bg click xuanz wanc wancall hongbao)
  list(APPEND rg_audio_clips ${RG_AUDIO_CLIP_DIR}/${id}.wav)
endforeach()

add_custom_command(
  OUTPUT ${rg_audio_clips}
  COMMAND audiogen ${RG_AUDIO_CLIP_DIR}
  DEPENDS audiogen
  COMMENT "Generating the sound clips"
  VERBATIM)

add_custom_target(audio_clips ALL DEPENDS ${rg_audio_clips})
