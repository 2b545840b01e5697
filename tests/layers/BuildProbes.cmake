# cmake -DBUILD_DIR=<build tree> -P BuildProbes.cmake: builds each layer probe and checks it
# compiles or fails as it should, on the include it names.
function(build_probe name expect)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_${name}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expect STREQUAL "builds")
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "${name} should compile and did not:\n${text}")
    endif()
  else()
    string(FIND "${text}" "${expect}: No such file" at)
    if(code EQUAL 0 OR at EQUAL -1)
      message(FATAL_ERROR "${name} should fail on ${expect} and did not:\n${text}")
    endif()
  endif()
  message(STATUS "${name}: ${expect}")
endfunction()

build_probe(RopeIncludesBase builds)
build_probe(RopeIncludesGame game/state/MyGameInfo.h)
build_probe(RopeIncludesUikit platform/uikit/Window.h)
build_probe(GameIncludesApp app/GameProcess.h)
