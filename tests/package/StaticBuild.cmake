# The static build, the option the default build leaves aside, in a fresh
# build directory. First the library alone, every optional part off: the
# configure must look for none of the optional parts' dependencies (Doxygen,
# Qt Quick, Qt Network, libjpeg, giflib, libmosquitto, libsystemd, Qt UI Plugin), and the
# library's test suites must pass: an archive with a missing dependency fails
# only when a program links it. Then the Qt Quick module joins it, its plugin
# linked into the programs that use it, whose tests must pass too.
# cmake -DSOURCE_DIR=… -DWORK_DIR=… -DCXX_COMPILER=… [-DLAUNCHER=…] -P StaticBuild.cmake
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN}\nfailed (${result}):\n${output}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(launcher "")
if(LAUNCHER)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${launcher} -DBUILD_SHARED_LIBS=OFF
    -DDOTTICKER_BUILD_DEMO=OFF -DDOTTICKER_BUILD_TOOLS=OFF -DDOTTICKER_BUILD_NETWORK=OFF
    -DDOTTICKER_BUILD_QUICK=OFF -DDOTTICKER_BUILD_DESIGNER=OFF -DDOTTICKER_BUILD_DOCS=OFF
    -DDOTTICKER_BUILD_EXAMPLES=OFF -DDOTTICKER_BUILD_TESTS=OFF -DDOTTICKER_BUILD_BENCH=OFF)

file(READ ${WORK_DIR}/CMakeCache.txt cache)
foreach(looked_for DOXYGEN_EXECUTABLE Qt6Quick_DIR Qt6Network_DIR JPEG_LIBRARY GIF_LIBRARY Qt6UiPlugin_DIR
        pkgcfg_lib_Mosquitto pkgcfg_lib_Systemd)
    if(cache MATCHES "\n${looked_for}[A-Za-z_]*:")
        message(FATAL_ERROR "the library alone looked for ${looked_for}")
    endif()
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -DDOTTICKER_BUILD_TESTS=ON)
run(${CMAKE_COMMAND} --build ${WORK_DIR} -j2)
foreach(library dotplatform dotwidgets dotshow dotticker)
    if(NOT EXISTS ${WORK_DIR}/${library}/lib${library}.a AND NOT EXISTS ${WORK_DIR}/lib${library}.a)
        file(GLOB_RECURSE found ${WORK_DIR}/lib${library}.a)
        if(NOT found)
            message(FATAL_ERROR "lib${library}.a was not built")
        endif()
    endif()
endforeach()
file(GLOB_RECURSE extra ${WORK_DIR}/libdotnetwork.* ${WORK_DIR}/libdottickerquick.* ${WORK_DIR}/dotticker-*)
list(FILTER extra EXCLUDE REGEX "CMakeFiles")
if(extra)
    message(FATAL_ERROR "built beyond the library: ${extra}")
endif()

# The library's suites; not the package checks, which need the parts left out, nor this test.
run(${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR} -j2 --output-on-failure
    -E "^(installed_package_consumer|static_build|debian_package)$")

# The Qt Quick module: the example and the Qt Quick suites link its plugin in.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -DDOTTICKER_BUILD_QUICK=ON -DDOTTICKER_BUILD_EXAMPLES=ON)
run(${CMAKE_COMMAND} --build ${WORK_DIR} -j2)
if(NOT EXISTS ${WORK_DIR}/quick/libdottickerquick.a)
    message(FATAL_ERROR "libdottickerquick.a was not built")
endif()
run(${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR} -j2 --output-on-failure -R "[Qq]uick")
