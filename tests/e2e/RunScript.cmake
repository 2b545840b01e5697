# Runs one automation script on an empty save folder: cmake -DGAME=... -DSCRIPT=... -DDATA=...
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
execute_process(COMMAND ${GAME} --headless --data-dir ${DATA} --script ${SCRIPT}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed (exit ${rc})")
endif()
