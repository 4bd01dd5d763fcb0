# Runs one example program in a fresh directory (with its input file, if
# any) and compares its exit status, standard output and standard error with
# the expected: standard error with <run>.err beside <run>.out when there is
# one, and otherwise it must be empty.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
if(INPUT)
  file(COPY ${INPUT} DESTINATION ${WORK_DIR})
endif()
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args} WORKING_DIRECTORY ${WORK_DIR}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${EXPECTED} expected)
if(NOT rc STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${rc}, expected ${STATUS}\n${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "standard output differs from ${EXPECTED}:\n${out}")
endif()
string(REGEX REPLACE "[.]out$" ".err" expected_err_file ${EXPECTED})
set(expected_err "")
if(EXISTS ${expected_err_file})
  file(READ ${expected_err_file} expected_err)
endif()
if(NOT err STREQUAL expected_err)
  message(FATAL_ERROR "standard error differs from ${expected_err_file} (nothing if it is absent):\n${err}")
endif()
