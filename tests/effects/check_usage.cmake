# Runs fxcheck with a usage error in ARGS (a list split at '|'): it must exit 2, print the usage on
# standard error and nothing on standard output (no argument was taken for a file and built).
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${FXCHECK} ${arguments} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 2)
  message(FATAL_ERROR "fxcheck ${arguments} exited with ${result}, expected 2:\n${output}${errors}")
endif()
if(NOT errors MATCHES "Usage: fxcheck" OR NOT output STREQUAL "")
  message(FATAL_ERROR "fxcheck ${arguments} printed\n${output}\nand on standard error\n${errors}")
endif()
