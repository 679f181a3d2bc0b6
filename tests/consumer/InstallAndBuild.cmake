# Installs a build of this repository into a fresh prefix, then configures,
# builds and runs the consumer project against that prefix only.
# cmake -DBUILD_DIR=… -DPREFIX=… -DCONSUMER_DIR=… -DCXX_COMPILER=… -DBUILD_TYPE=… -P InstallAndBuild.cmake
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}")
    endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${PREFIX}/b
    -DCMAKE_PREFIX_PATH=${PREFIX}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
run(${CMAKE_COMMAND} --build ${PREFIX}/b)
run(${PREFIX}/b/consumer)
