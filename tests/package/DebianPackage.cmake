# Builds this repository with shared libraries for /usr, makes its Debian
# packages with `cpack -G DEB` and checks them without installing them: their
# control fields and contents, the SONAMEs and exported symbols of the
# libraries, that apt would install them on this system, and that the consumer
# project builds and runs against them unpacked into a temporary root.
# cmake -DSOURCE_DIR=… -DWORK_DIR=… -DCONSUMER_DIR=… -DCXX_COMPILER=… -DBUILD_TYPE=… [-DLAUNCHER=…] -P DebianPackage.cmake
function(output variable)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}")
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()
function(expect_match text regex what)
    if(NOT text MATCHES "${regex}")
        message(FATAL_ERROR "${what}: no match for ${regex} in\n${text}")
    endif()
endfunction()
function(expect_no_match text regex what)
    if(text MATCHES "${regex}")
        message(FATAL_ERROR "${what}: unexpected ${CMAKE_MATCH_0} in\n${text}")
    endif()
endfunction()
include(${CONSUMER_DIR}/BuildConsumers.cmake)

set(build ${WORK_DIR}/build)
set(root ${WORK_DIR}/root)
# The build is kept between runs; what it made and unpacked before is not.
file(GLOB old_packages ${build}/*.deb)
file(REMOVE_RECURSE ${root} ${WORK_DIR}/consumer ${old_packages})

# Only what the packages hold is built.
set(launcher "")
if(LAUNCHER)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${launcher}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_INSTALL_PREFIX=/usr
    -DBUILD_SHARED_LIBS=ON
    -DDOTTICKER_BUILD_TESTS=OFF
    -DDOTTICKER_BUILD_BENCH=OFF)
run(${CMAKE_COMMAND} --build ${build}
    --target dotplatform dotwidgets dotshow dotticker dotnetwork dotticker-render dotticker-sign dotticker-fleet
        dottickerplugin
        dottickerquick dottickerquickplugin)
execute_process(COMMAND cpack -G DEB WORKING_DIRECTORY ${build} COMMAND_ERROR_IS_FATAL ANY)

file(GLOB runtime_deb ${build}/dotticker_*.deb)
file(GLOB dev_deb ${build}/dotticker-dev_*.deb)
if(NOT runtime_deb OR NOT dev_deb)
    message(FATAL_ERROR "cpack made no dotticker and dotticker-dev packages in ${build}")
endif()

# Control fields: the libraries the programs and libraries need, found by
# dpkg-shlibdeps, and the development package's own dependencies.
output(runtime_info dpkg-deb -I ${runtime_deb})
expect_match("${runtime_info}" "\n Package: dotticker\n" "dotticker's name")
expect_match("${runtime_info}" "\n Version: 1\\.0\\.0\n" "dotticker's version")
expect_match("${runtime_info}" "\n Depends: [^\n]*libqt6widgets6" "dotticker needs Qt Widgets")
expect_match("${runtime_info}" "\n Depends: [^\n]*libgif7" "the renderer needs libgif")
expect_match("${runtime_info}" "\n Depends: [^\n]*libqt6network6" "the LED output needs Qt Network")
expect_match("${runtime_info}" "\n Depends: [^\n]*libqt6quick6" "the QML module needs Qt Quick")
expect_match("${runtime_info}" "\n Depends: [^\n]*libmosquitto1" "the sign and the fleet need libmosquitto")
expect_match("${runtime_info}" "\n Depends: [^\n]*libqt6websockets6" "the fleet's page needs Qt WebSockets")
expect_match("${runtime_info}" "\n Depends: [^\n]*libc6 \\(>= " "dotticker needs a versioned libc6")
expect_no_match("${runtime_info}" "libdot" "dotticker's own libraries as dependencies")
output(dev_info dpkg-deb -I ${dev_deb})
expect_match("${dev_info}" "\n Package: dotticker-dev\n" "dotticker-dev's name")
expect_match("${dev_info}" "\n Depends: [^\n]*dotticker \\(= 1\\.0\\.0\\)" "dotticker-dev needs this dotticker")
expect_match("${dev_info}" "\n Depends: [^\n]*qt6-base-dev" "dotticker-dev needs Qt's headers")

# Contents: the libraries with their SONAME links in the runtime package,
# everything to build with in the development package, headers in
# /usr/include/DotTicker/ only, the Designer plugin where Qt looks for it.
set(libdir "\\./usr/lib/x86_64-linux-gnu")
output(runtime_files dpkg-deb -c ${runtime_deb})
foreach(file
        "${libdir}/libdotticker\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotticker\\.so\\.1 -> libdotticker\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotplatform\\.so\\.1 -> libdotplatform\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotshow\\.so\\.1 -> libdotshow\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotwidgets\\.so\\.1 -> libdotwidgets\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotnetwork\\.so\\.1 -> libdotnetwork\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdottickerquick\\.so\\.1 -> libdottickerquick\\.so\\.1\\.0\\.0\n"
        "${libdir}/qt6/qml/DotTicker/qmldir\n"
        "${libdir}/qt6/qml/DotTicker/dottickerquick\\.qmltypes\n"
        "${libdir}/qt6/qml/DotTicker/libdottickerquickplugin\\.so\n"
        " \\./usr/bin/dotticker-render\n"
        " \\./usr/bin/dotticker-sign\n"
        " \\./usr/bin/dotticker-fleet\n")
    expect_match("${runtime_files}" "${file}" "dotticker's files")
endforeach()
expect_no_match("${runtime_files}" "/include/|\\.so -> |cmake|pkgconfig|plugins" "dotticker's files")
output(dev_files dpkg-deb -c ${dev_deb})
foreach(file
        " \\./usr/include/DotTicker/DotTicker\\.h\n"
        " \\./usr/include/DotTicker/Color\\.h\n"
        " \\./usr/include/DotTicker/DotShow\\.h\n"
        " \\./usr/include/DotTicker/CustomPanel\\.h\n"
        " \\./usr/include/DotTicker/DotTickerExport\\.h\n"
        " \\./usr/include/DotTicker/DotTickerVersion\\.h\n"
        "${libdir}/libdotticker\\.so -> libdotticker\\.so\\.1\n"
        "${libdir}/cmake/DotTicker/DotTickerConfig\\.cmake\n"
        "${libdir}/pkgconfig/dotticker\\.pc\n"
        "${libdir}/pkgconfig/dotnetwork\\.pc\n"
        " \\./usr/include/DotTicker/DotMapping\\.h\n"
        "${libdir}/qt6/plugins/designer/libdottickerplugin\\.so\n")
    expect_match("${dev_files}" "${file}" "dotticker-dev's files")
endforeach()
expect_no_match("${dev_files}" " \\./usr/include/[^D\n]|\\.so\\.1\\.0\\.0|/bin/" "dotticker-dev's files")

# apt resolves both packages' dependencies on this system.
output(simulation apt-get install --simulate --no-install-recommends ${runtime_deb} ${dev_deb})
expect_match("${simulation}" "\nInst dotticker " "apt would install dotticker")
expect_match("${simulation}" "\nInst dotticker-dev " "apt would install dotticker-dev")
expect_match("${simulation}" "\nConf dotticker-dev " "apt would configure dotticker-dev")

run(dpkg-deb -x ${runtime_deb} ${root})
run(dpkg-deb -x ${dev_deb} ${root})
set(libraries ${root}/usr/lib/x86_64-linux-gnu)

# Each library carries the SONAME of its major version and no run path, and
# exports nothing but the classes and functions its headers mark, the
# classic T classes and namespace DotTicker: no template or inline code of Qt
# or of the standard library. (Linker-defined symbols and GNU unique objects,
# which are global whatever their visibility, aside.)
foreach(library dotplatform dotwidgets dotshow dotticker dotnetwork)
    output(dynamic readelf -d ${libraries}/lib${library}.so.1)
    expect_match("${dynamic}" "Library soname: \\[lib${library}\\.so\\.1\\]" "lib${library}'s SONAME")
    expect_no_match("${dynamic}" "R(UN)?PATH" "lib${library}'s dynamic section")
    output(symbols nm -DC --defined-only ${libraries}/lib${library}.so.1)
    string(REPLACE "\n" ";" symbols "${symbols}")
    foreach(symbol IN LISTS symbols)
        # The standard library's templates have default visibility: their weak
        # instantiations are exported by any library that uses them.
        if(symbol STREQUAL "" OR symbol MATCHES "^[0-9a-f]+ u " OR symbol MATCHES " (__bss_start|_edata|_end)$"
           OR symbol MATCHES "^[0-9a-f]+ [WV] ((typeinfo for |typeinfo name for |vtable for )?std::|void std::)")
            continue()
        endif()
        expect_match("${symbol}"
            "^[0-9a-f]+ [A-Za-z] ((non-virtual thunk to |vtable for |typeinfo for |typeinfo name for )?(T[A-Z][A-Za-z0-9]*(::|$)|DotTicker::[A-Za-z])|ColorToRGB\\(|Application(HandleException|ShowError)\\()"
            "a symbol exported by lib${library}")
    endforeach()
endforeach()
foreach(program
        ${root}/usr/bin/dotticker-render
        ${root}/usr/bin/dotticker-sign
        ${root}/usr/bin/dotticker-fleet
        ${libraries}/qt6/plugins/designer/libdottickerplugin.so
        ${libraries}/qt6/qml/DotTicker/libdottickerquickplugin.so)
    output(dynamic readelf -d ${program})
    expect_no_match("${dynamic}" "R(UN)?PATH" "${program}'s dynamic section")
endforeach()

build_consumers(${root}/usr ${WORK_DIR}/consumer)
run_installed_programs(${root}/usr/bin ${libraries})

# A Qt Quick program finds the QML module in the unpacked root by its import path.
run_qml_consumer(${libraries}/qt6/qml ${libraries} ${WORK_DIR}/qml-consumer)
