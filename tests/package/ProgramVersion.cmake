# A program's --version prints its name and the project's version, one line,
# and succeeds: what help2man reads for the manual pages, and what an operator
# quotes in a report.
# cmake -DPROGRAM=… -DEXPECTED="dotticker-render 1.0.0" -P ProgramVersion.cmake
execute_process(COMMAND ${PROGRAM} --version
    OUTPUT_VARIABLE printed ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT printed STREQUAL "${EXPECTED}\n")
    message(FATAL_ERROR "${PROGRAM} --version (${result}) printed\n${printed}${errors}\nnot \"${EXPECTED}\"")
endif()
