# Runs qmllint on the Qt Quick example and on every QML snippet of the
# documents (Markdown files, separated by |), each snippet written to a file of
# its own so that none can rot unseen. Any message of qmllint, or a failing
# exit, fails the test.
# cmake -DQMLLINT=… -DIMPORT_DIR=… -DDOCUMENTS=a.md|b.md -DEXAMPLE=… -DWORK_DIR=… -P QmlLint.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# A QML snippet may hold semicolons, which CMake's lists would split on.
string(REPLACE "|" ";" documents "${DOCUMENTS}")
set(snippets)
foreach(document IN LISTS documents)
    file(READ ${document} text)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REGEX MATCHALL "```qml\n[^`]*```" found "${text}")
    list(LENGTH found count)
    if(count EQUAL 0)
        message(FATAL_ERROR "no QML snippet found in ${document}")
    endif()
    list(APPEND snippets ${found})
endforeach()

set(files ${EXAMPLE})
set(number 0)
foreach(snippet IN LISTS snippets)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "^```qml\n(.*)```$" "\\1" snippet "${snippet}")
    string(REPLACE "<semicolon>" ";" snippet "${snippet}")
    set(file ${WORK_DIR}/Snippet${number}.qml)
    file(WRITE ${file} "${snippet}")
    list(APPEND files ${file})
endforeach()

set(failed FALSE)
foreach(file IN LISTS files)
    execute_process(COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${file}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT output STREQUAL "")
        message(SEND_ERROR "qmllint ${file} (exit ${result}):\n${output}")
        set(failed TRUE)
    else()
        message(STATUS "qmllint ${file}: clean")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "qmllint found problems")
endif()
