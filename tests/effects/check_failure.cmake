# Runs fxcheck on a malformed effect: it must exit 1 and print at least one compiler message.
execute_process(COMMAND ${FXCHECK} ${FILE} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 1)
  message(FATAL_ERROR "fxcheck exited with ${result}, expected 1:\n${output}${errors}")
endif()
if(NOT output MATCHES "\\([0-9]+,[0-9]+\\): error: |: error: ")
  message(FATAL_ERROR "fxcheck printed no compiler message:\n${output}${errors}")
endif()
