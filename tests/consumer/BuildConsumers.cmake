# Builds the consumer program twice against a DotTicker installed under PREFIX,
# as other projects would: with CMake (find_package) and with pkg-config, each
# with the lines the Qt guide shows (guide_consumers.py takes them from it),
# and runs both programs. Also checks that PREFIX/include holds nothing but
# DotTicker/. And a Qt Quick program that links nothing of DotTicker imports
# the installed QML module. Included by the scripts that install or unpack a
# build. Needs SOURCE_DIR, PYTHON, CONSUMER_DIR, CXX_COMPILER and BUILD_TYPE.

# Runs a command; a failure ends the script.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}")
    endif()
endfunction()

function(build_consumers prefix work)
    file(GLOB top_of_include RELATIVE ${prefix}/include ${prefix}/include/*)
    if(NOT top_of_include STREQUAL "DotTicker")
        message(FATAL_ERROR "${prefix}/include holds ${top_of_include}, not DotTicker/ alone")
    endif()

    file(GLOB_RECURSE pc_file ${prefix}/dotticker.pc)
    list(LENGTH pc_file pc_count)
    if(NOT pc_count EQUAL 1)
        message(FATAL_ERROR "expected one dotticker.pc under ${prefix}, found: ${pc_file}")
    endif()
    get_filename_component(pc_dir ${pc_file} DIRECTORY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir} pkg-config --variable=libdir dotticker
        OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

    # A shared build's libraries are found through LD_LIBRARY_PATH, as nothing is installed system-wide.
    run(${PYTHON} ${SOURCE_DIR}/tests/consumer/guide_consumers.py ${SOURCE_DIR} ${prefix} ${libdir} ${pc_dir}
        ${CONSUMER_DIR} ${work} ${CXX_COMPILER} ${BUILD_TYPE})
endfunction()

# The QML-only program finds the module by its import path, QML_DIR, and the
# libraries in LIBRARY_DIR: it makes a board from `import DotTicker`.
function(run_qml_consumer qml_dir library_dir work)
    run(${CMAKE_COMMAND} -S ${CONSUMER_DIR}/qml-consumer -B ${work}
        -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
    run(${CMAKE_COMMAND} --build ${work})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            QML_IMPORT_PATH=${qml_dir} LD_LIBRARY_PATH=${library_dir} ${work}/qml-consumer
        OUTPUT_VARIABLE shown ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the QML module did not load from ${qml_dir} (${result}):\n${errors}")
    endif()
    if(NOT shown STREQUAL "rows 5 running 1 height 15\n")
        message(FATAL_ERROR "a board made from the QML module in ${qml_dir} showed:\n${shown}")
    endif()
endfunction()

# Each program under BIN_DIR answers --help, and --version with its name and
# VERSION, finding its libraries in LIBRARY_DIR: installed programs that start,
# not only files that exist.
function(run_installed_programs bin_dir library_dir version)
    foreach(program dotticker-render dotticker-sign dotticker-fleet dotticker-monitor)
        if(NOT EXISTS ${bin_dir}/${program})
            message(FATAL_ERROR "${program} is not installed in ${bin_dir}")
        endif()
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH=${library_dir}
                ${bin_dir}/${program} --help
            OUTPUT_VARIABLE help ERROR_VARIABLE errors RESULT_VARIABLE result)
        if(NOT result EQUAL 0 OR NOT help MATCHES "Usage: ")
            message(FATAL_ERROR "${bin_dir}/${program} --help failed (${result}):\n${help}${errors}")
        endif()
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH=${library_dir}
                ${bin_dir}/${program} --version
            OUTPUT_VARIABLE said ERROR_VARIABLE errors RESULT_VARIABLE result)
        if(NOT result EQUAL 0 OR NOT said STREQUAL "${program} ${version}\n")
            message(FATAL_ERROR "${bin_dir}/${program} --version (${result}) printed\n${said}${errors}\nnot \"${program} ${version}\"")
        endif()
    endforeach()
endfunction()
