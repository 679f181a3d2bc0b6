# Installs a build of this repository into a fresh prefix, then builds and runs
# the consumer project against that prefix only, with CMake and with pkg-config;
# from a shared build with Qt Quick, a QML-only program imports the module; and
# every program the build made is installed and starts from the prefix.
# cmake -DSOURCE_DIR=… -DPYTHON=… -DBUILD_DIR=… -DPREFIX=… -DCONSUMER_DIR=… -DCXX_COMPILER=… -DBUILD_TYPE=… -DVERSION=…
#     -P InstallAndBuild.cmake
include(${CMAKE_CURRENT_LIST_DIR}/BuildConsumers.cmake)

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
build_consumers(${PREFIX} ${PREFIX}/b)

if(EXISTS ${BUILD_DIR}/fleet/dotticker-fleet)
    file(GLOB_RECURSE platform_library ${PREFIX}/libdotplatform.*)
    list(GET platform_library 0 platform_library)
    get_filename_component(library_dir ${platform_library} DIRECTORY)
    run_installed_programs(${PREFIX}/bin ${library_dir} ${VERSION})
endif()

file(GLOB_RECURSE quick_plugin ${PREFIX}/libdottickerquickplugin.so)
if(quick_plugin)
    get_filename_component(module_dir ${quick_plugin} DIRECTORY)
    get_filename_component(qml_dir ${module_dir} DIRECTORY)
    file(GLOB_RECURSE quick_library ${PREFIX}/libdottickerquick.so)
    get_filename_component(library_dir ${quick_library} DIRECTORY)
    run_qml_consumer(${qml_dir} ${library_dir} ${PREFIX}/qml-consumer)
endif()
