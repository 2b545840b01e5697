# The script runner itself: a line that does not hold stops the run with exit code 1 and
# `line N: ...` on standard error, and nothing after it runs; a script that cannot be read
# (an unknown command) is refused before it runs with exit code 2; a script whose lines all
# hold exits 0; `dump` writes the state as one JSON object. cmake -DGAME=... -DWORK=... -P ScriptFailures.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect_run name script want_rc want_err)
  file(WRITE ${WORK}/${name}.script "${script}")
  execute_process(COMMAND ${GAME} --headless --data-dir ${WORK}/${name}
                          --script ${WORK}/${name}.script
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "${name}: exit ${rc}, wanted ${want_rc}\n${err}")
  endif()
  if(want_err)
    string(FIND "${err}" "${want_err}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: standard error lacks \"${want_err}\":\n${err}")
    endif()
  endif()
  set(last_out "${out}" PARENT_SCOPE)
endfunction()

expect_run(holds "# a comment\n\nstart\nframes 2\nexpect-closed ShopView\n" 0 "")
expect_run(fails "start\n\n# the shop was never opened\nexpect-open ShopView\ndump\n" 1
           "line 4: window 'ShopView' is not open")
if(NOT last_out STREQUAL "")
  message(FATAL_ERROR "fails: a line after the failed one ran:\n${last_out}")
endif()
expect_run(unknown "start\nfly-to-the-moon\n" 2 "line 2: unknown command 'fly-to-the-moon'")
expect_run(before_start "expect-open MainView\n" 1 "line 1:")
expect_run(bad_number "start\nframes many\n" 1 "line 2: the frame count must be a whole number")

# The state dump: one JSON object on standard output with the open windows, the stored keys
# and the level session.
expect_run(dump "set-int fristLogin 1\nset-int currLevel 3\nstart\nframes 5\ndump\n" 0 "")
string(JSON running GET "${last_out}" running)
string(JSON window GET "${last_out}" windows 0)
string(JSON level GET "${last_out}" prefs currLevel)
string(JSON session GET "${last_out}" session currLevel)
string(JSON ropes LENGTH "${last_out}" session currRopes)
if(NOT running STREQUAL "ON" OR NOT window STREQUAL "MainView" OR NOT level EQUAL 3
   OR NOT session EQUAL 3 OR NOT ropes EQUAL 2)
  message(FATAL_ERROR "dump: unexpected state ${running} ${window} ${level} ${session} ${ropes}:\n"
                      "${last_out}")
endif()
