# cmake -DSETUP=.../scripts/setup -P check_setup.cmake
# scripts/setup reads its command line before it looks at a package: --help prints the usage, an unknown
# purpose or argument is a usage error (code 2, usage on standard error) that installs nothing.
execute_process(COMMAND ${SETUP} --help RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "--for test" OR NOT err STREQUAL "")
  message(FATAL_ERROR "scripts/setup --help gave ${result}:\n${out}\n${err}")
endif()
foreach(arguments "--for;bogus" "--for" "--bogus" "--for=bench;extra")
  execute_process(COMMAND ${SETUP} ${arguments} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 2 OR NOT err MATCHES "scripts/setup --for test" OR NOT out STREQUAL "")
    message(FATAL_ERROR "scripts/setup ${arguments} gave ${result}, expected 2 with the usage:\n${out}\n${err}")
  endif()
endforeach()
