# Installs a build of this repository into a fresh prefix, then builds and runs
# the consumer project against that prefix only, with CMake and with pkg-config.
# cmake -DBUILD_DIR=… -DPREFIX=… -DCONSUMER_DIR=… -DCXX_COMPILER=… -DBUILD_TYPE=… -P InstallAndBuild.cmake
include(${CMAKE_CURRENT_LIST_DIR}/BuildConsumers.cmake)

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
build_consumers(${PREFIX} ${PREFIX}/b)
