# The level checker fails a board it cannot win: a copy of the assets whose level 1 takes
# level 2's layouts (the hand's move no longer wins it) and whose first step challenge allows
# two moves where it needs three.
#   cmake -DLEVELCHECK=... -DASSETS=... -DWORK=... -P LevelCheckRefuses.cmake
file(REMOVE_RECURSE ${WORK})
file(COPY ${ASSETS}/ DESTINATION ${WORK})
set(tables ${WORK}/Tables)
file(READ ${tables}/CorvaneConfig_LevelsConfig_Sheet.json levels)
string(JSON levels SET "${levels}" 0 levelConfig "[2, 2]")
file(WRITE ${tables}/CorvaneConfig_LevelsConfig_Sheet.json "${levels}")
file(READ ${tables}/CorvaneConfig_ChallengeLevelsConfig_Sheet.json challenges)
string(JSON challenges SET "${challenges}" 0 steps 2)
file(WRITE ${tables}/CorvaneConfig_ChallengeLevelsConfig_Sheet.json "${challenges}")

function(expect_refused args wanted summary)
  execute_process(COMMAND ${LEVELCHECK} --assets ${WORK} ${args} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out)
  message("${out}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "levelcheck ${args} passed a board it cannot win")
  endif()
  string(FIND "${out}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "levelcheck ${args} did not say \"${wanted}\"")
  endif()
  string(STRIP "${out}" out)
  string(REGEX MATCH "[^\n]*$" last "${out}")
  if(NOT last STREQUAL summary)
    message(FATAL_ERROR "levelcheck ${args} ended with \"${last}\", not \"${summary}\"")
  endif()
endfunction()

expect_refused("--challenges;1;--pace;human" "steps 2 (fewer than the minimum)" "levels solved at human pace: 0/1")
expect_refused("--levels;1;--pace;human" "level 1 is not solved by hole 3 -> hole 0" "levels solved at human pace: 0/1")
