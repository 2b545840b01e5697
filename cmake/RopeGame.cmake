# Shared build settings and the helpers every folder uses.

set(RG_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Werror
    # Its -O3 findings are mostly inlining artefacts; the debug presets keep it.
    $<$<NOT:$<CONFIG:Release>>:-Wnull-dereference>)
# GCC 12 at -O3 reports std::string concatenations as overlapping copies (GCC PR 105651).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND RG_WARNINGS -Wno-restrict)
endif()

if(RG_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Coverage for libFuzzer in every library; only the fuzz programs link its main.
if(RG_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/Web.cmake)
endif()

if(RG_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(RG_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
find_package(nlohmann_json REQUIRED)

# rg_include_root(TARGET FOLDER...): the target's public include root, a folder in the build tree
# that shows only FOLDER (paths under the source root, e.g. platform/rope) through links. What
# else the target may include comes from the roots of the targets it links, so an include that
# runs against the layers does not compile. Tests and benchmarks keep the whole source root.
function(rg_include_root name)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "${name}: the folder ${folder} does not exist")
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${root})
  else()
    target_include_directories(${name} PUBLIC ${root})
  endif()
endfunction()

# rg_library(NAME SOURCES... [FOLDER folder] [DEPS ...] [PUBLIC_DEPS ...])
# A platform library: its own folder (platform/NAME unless FOLDER says) is all it shows.
# Our own libraries among DEPS are linked publicly: their headers appear in ours.
function(rg_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER platform/${name})
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  rg_include_root(${name} ${ARG_FOLDER})
  target_compile_options(${name} PRIVATE ${RG_WARNINGS})
  foreach(dep IN LISTS ARG_DEPS)
    if(dep IN_LIST RG_PLATFORM_LIBS)
      target_link_libraries(${name} PUBLIC ${dep})
    else()
      target_link_libraries(${name} PRIVATE ${dep})
    endif()
  endforeach()
  if(ARG_PUBLIC_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS})
  endif()
endfunction()

# rg_link_game_whole(TARGET): link every object of the game library, first. Windows and
# panels register themselves by class name from static initialisers in their own files, which
# a plain static link would drop when nothing else refers to them. Programs that create
# windows or panels by name call this (rg_test and rg_bench take WHOLE_GAME for it).
function(rg_link_game_whole name)
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive $<TARGET_FILE:game>
                        -Wl,--no-whole-archive)
  add_dependencies(${name} game)
endfunction()

# The part every test and benchmark program shares: our warnings, the root include and the
# source and assets folders as compile definitions.
function(rg_program name whole)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${RG_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(whole)
    rg_link_game_whole(${name})
  endif()
  target_compile_definitions(${name} PRIVATE
    RG_SOURCE_DIR="${CMAKE_SOURCE_DIR}" RG_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
endfunction()

# rg_test(NAME LABEL label SOURCES... LIBS ... [WHOLE_GAME])
# One GoogleTest executable; every discovered test carries the library's label.
function(rg_test name)
  cmake_parse_arguments(ARG "WHOLE_GAME" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  rg_program(${name} "${ARG_WHOLE_GAME}" ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    RG_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures" RG_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # gtest_discover_tests splits an ENVIRONMENT list into separate properties (only the first
  # variable would arrive), so the variables are set by running each test through `cmake -E env`.
  set(launcher ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ${ARG_ENV})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# rg_bench(NAME SOURCES... LIBS ... [WHOLE_GAME])
function(rg_bench name)
  cmake_parse_arguments(ARG "WHOLE_GAME" "" "SOURCES;LIBS" ${ARGN})
  rg_program(${name} "${ARG_WHOLE_GAME}" ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY RG_BENCHES ${name})
endfunction()
