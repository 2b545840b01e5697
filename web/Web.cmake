# The game's page (included by app/ in the web build): ropegame.js, .wasm and .data (the
# content and the generated clips and font) with index.html, the manifest, the icons and the
# service worker, all in the build folder's top, ready to serve.
set(rg_site ${CMAKE_BINARY_DIR})
set(rg_web ${CMAKE_SOURCE_DIR}/web)

pkg_check_modules(RG_STB_ICON REQUIRED IMPORTED_TARGET stb)
add_executable(makeicon ${rg_web}/MakeIcon.cpp)
target_compile_options(makeicon PRIVATE ${RG_WARNINGS})
target_link_libraries(makeicon PRIVATE PkgConfig::RG_STB_ICON)
target_link_options(makeicon PRIVATE -sNODERAWFS=1)

add_executable(ropegame ${CMAKE_CURRENT_SOURCE_DIR}/WebMain.cpp)
target_compile_options(ropegame PRIVATE ${RG_WARNINGS})
target_include_directories(ropegame PRIVATE ${CMAKE_SOURCE_DIR})
rg_link_game_whole(ropegame)
target_link_libraries(ropegame PRIVATE ropegame_app)
set_target_properties(ropegame PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${rg_site})
target_link_options(ropegame PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -lidbfs.js "SHELL:--pre-js ${rg_web}/pre.js"
  "-sEXPORTED_FUNCTIONS=_main,_rg_dump,_rg_locate"
  "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS"
  # SDL's audio calls these from JavaScript (a file: their names start with '$').
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${rg_web}/library-funcs.json"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${RG_APP_BUILD_ASSETS}@/gen")
set_property(TARGET ropegame APPEND PROPERTY LINK_DEPENDS ${rg_web}/pre.js)
add_dependencies(ropegame audio_clips font_subset)

add_custom_command(TARGET ropegame POST_BUILD
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:makeicon> ${rg_site}
  COMMAND ${CMAKE_COMMAND} -DSRC=${rg_web} -DOUT=${rg_site} -P ${rg_web}/WebSite.cmake
  COMMENT "Laying out the page"
  VERBATIM)
add_dependencies(ropegame makeicon)

# The rope replay the browser test runs under node beside its native build.
add_executable(rope_replay ${CMAKE_SOURCE_DIR}/tests/web/RopeReplay.cpp)
target_compile_options(rope_replay PRIVATE ${RG_WARNINGS})
target_include_directories(rope_replay PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(rope_replay PRIVATE rope base)

# Level 1 replayed headless, for the same comparison.
add_executable(level_replay ${CMAKE_SOURCE_DIR}/tests/web/LevelReplay.cpp)
target_compile_options(level_replay PRIVATE ${RG_WARNINGS})
target_include_directories(level_replay PRIVATE ${CMAKE_SOURCE_DIR})
rg_link_game_whole(level_replay)
target_link_libraries(level_replay PRIVATE ropegame_app)
target_link_options(level_replay PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
