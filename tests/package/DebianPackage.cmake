# Builds this repository with shared libraries for /usr, with Debian's
# hardening flags, makes its Debian packages with `cpack -G DEB` and checks
# them without installing them: their control fields and contents, lintian's
# verdict, that apt would install them on this system, the SONAMEs and exported
# symbols of the libraries, the changelog and the manual pages; then, unpacked
# into a temporary root, that the systemd units verify, that every program
# starts and tells its version, and that the consumer projects build and run
# against the root.
# cmake -DSOURCE_DIR=… -DPYTHON=… -DWORK_DIR=… -DCONSUMER_DIR=… -DCXX_COMPILER=… -DBUILD_TYPE=… -DVERSION=… [-DLAUNCHER=…]
#     -P DebianPackage.cmake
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
# Runs a command that must succeed and say nothing (a checker that warns
# without failing, as systemd-analyze verify does of an unknown key).
function(expect_silent what)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT said STREQUAL "")
        message(FATAL_ERROR "${what} (${result}): ${ARGN}\n${said}")
    endif()
endfunction()
include(${CONSUMER_DIR}/BuildConsumers.cmake)

set(build ${WORK_DIR}/build)
set(root ${WORK_DIR}/root)
# The build is kept between runs; what it made and unpacked before is not.
file(GLOB old_packages ${build}/*.deb)
file(REMOVE_RECURSE ${root} ${WORK_DIR}/consumer ${old_packages})

# The Debian version is the changelog's newest, for this version of the project.
file(STRINGS ${SOURCE_DIR}/packaging/debian/changelog newest_entry LIMIT_COUNT 1)
string(REPLACE "." "\\." version_regex ${VERSION})
expect_match("${newest_entry}" "^dotticker \\(${version_regex}-[0-9]+\\) " "the changelog's newest entry")
string(REGEX REPLACE "^dotticker \\(([^)]+)\\).*" "\\1" debian_version "${newest_entry}")
string(REPLACE "." "\\." debian_version_regex ${debian_version})

# Only what the packages hold is built, with the flags a Debian build uses.
set(launcher "")
if(LAUNCHER)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
foreach(flags CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get ${flags}
        WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE ${flags} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${launcher}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=${CXXFLAGS} ${CPPFLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LDFLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${LDFLAGS}" "-DCMAKE_MODULE_LINKER_FLAGS=${LDFLAGS}"
    -DCMAKE_INSTALL_PREFIX=/usr
    -DBUILD_SHARED_LIBS=ON
    -DDOTTICKER_BUILD_TESTS=OFF
    -DDOTTICKER_BUILD_BENCH=OFF)
run(${CMAKE_COMMAND} --build ${build} -j2
    --target dotplatform dotwidgets dotshow dotticker dotnetwork dotticker-render dotticker-sign dotticker-fleet
        dotticker-monitor dotticker-manual-pages dottickerplugin dottickerquick dottickerquickplugin)
execute_process(COMMAND cpack -G DEB WORKING_DIRECTORY ${build} COMMAND_ERROR_IS_FATAL ANY)

# Each package: its control fields match each of FIELDS, its file list each of
# FILES and none of NOT_FILES; every package carries Debian's copyright,
# changelog and lintian overrides. Sets <name>_deb to its file.
set(packages libdotticker1 libdotticker-dev qml6-module-dotticker libdotticker-designer dotticker-tools)
set(libdir "\\./usr/lib/x86_64-linux-gnu")
function(check_package name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NOT_FILES" "FIELDS;FILES")
    set(deb ${build}/${name}_${debian_version}_amd64.deb)
    if(NOT EXISTS ${deb})
        file(GLOB made ${build}/*.deb)
        message(FATAL_ERROR "cpack made no ${deb}; it made: ${made}")
    endif()
    set(${name}_deb ${deb} PARENT_SCOPE)
    output(info dpkg-deb -I ${deb})
    foreach(field "\n Package: ${name}\n" "\n Version: ${debian_version_regex}\n" "\n Source: dotticker\n"
            "\n Description: [^\n]+\n  [^\n]" ${arg_FIELDS})
        expect_match("${info}" "${field}" "${name}'s control fields")
    endforeach()
    output(files dpkg-deb -c ${deb})
    foreach(file " \\./usr/share/doc/${name}/copyright\n" " \\./usr/share/doc/${name}/changelog\\.Debian\\.gz\n"
            " \\./usr/share/lintian/overrides/${name}\n" ${arg_FILES})
        expect_match("${files}" "${file}" "${name}'s files")
    endforeach()
    expect_no_match("${files}" "${arg_NOT_FILES}" "${name}'s files")
endfunction()

# The shared libraries with their SONAME links, and what dpkg-shlibdeps found
# they need; a shlibs file and the ldconfig trigger.
check_package(libdotticker1
    FIELDS "\n Section: libs\n"
        "\n Depends: [^\n]*libqt6widgets6" "\n Depends: [^\n]*libqt6network6" "\n Depends: [^\n]*libqt6quick6"
        "\n Depends: [^\n]*libc6 \\(>= " "\n Recommends: [^\n]*fonts-ipafont-gothic"
        " shlibs *\n" " triggers *\n"
    FILES
        "${libdir}/libdotticker\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotticker\\.so\\.1 -> libdotticker\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotplatform\\.so\\.1 -> libdotplatform\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotshow\\.so\\.1 -> libdotshow\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotwidgets\\.so\\.1 -> libdotwidgets\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdotnetwork\\.so\\.1 -> libdotnetwork\\.so\\.1\\.0\\.0\n"
        "${libdir}/libdottickerquick\\.so\\.1 -> libdottickerquick\\.so\\.1\\.0\\.0\n"
    NOT_FILES "/include/|\\.so -> |cmake|pkgconfig|/qt6/|/bin/|/man/|systemd")
output(library_info dpkg-deb -I ${libdotticker1_deb})
expect_no_match("${library_info}" "Depends: [^\n]*libdot" "libdotticker1 needs its own libraries")

# Everything to build with; it needs the libraries of its own version and the
# Qt development packages its CMake package finds.
check_package(libdotticker-dev
    FIELDS "\n Section: libdevel\n"
        "\n Depends: [^\n]*libdotticker1 \\(= ${debian_version_regex}\\)" "\n Depends: [^\n]*qt6-base-dev"
        "\n Depends: [^\n]*qt6-declarative-dev"
    FILES
        " \\./usr/include/DotTicker/DotTicker\\.h\n"
        " \\./usr/include/DotTicker/Color\\.h\n"
        " \\./usr/include/DotTicker/Show\\.h\n"
        " \\./usr/include/DotTicker/CustomPanel\\.h\n"
        " \\./usr/include/DotTicker/DotTickerExport\\.h\n"
        " \\./usr/include/DotTicker/DotTickerVersion\\.h\n"
        " \\./usr/include/DotTicker/DotMapping\\.h\n"
        " \\./usr/include/DotTicker/DotTickerItem\\.h\n"
        "${libdir}/libdotticker\\.so -> libdotticker\\.so\\.1\n"
        "${libdir}/libdottickerquick\\.so -> libdottickerquick\\.so\\.1\n"
        "${libdir}/cmake/DotTicker/DotTickerConfig\\.cmake\n"
        "${libdir}/pkgconfig/dotticker\\.pc\n"
        "${libdir}/pkgconfig/dotnetwork\\.pc\n"
    NOT_FILES " \\./usr/include/[^D\n]|\\.so\\.1\\.0\\.0|/qt6/|/bin/|/man/|systemd")

# The QML module where Qt looks for `import DotTicker`; its qmldir depends on QtQuick.
check_package(qml6-module-dotticker
    FIELDS "\n Section: libs\n"
        "\n Depends: [^\n]*libdotticker1 \\(= ${debian_version_regex}\\)" "\n Depends: [^\n]*qml6-module-qtquick"
        "\n Depends: [^\n]*libqt6qml6"
    FILES
        "${libdir}/qt6/qml/DotTicker/qmldir\n"
        "${libdir}/qt6/qml/DotTicker/dottickerquick\\.qmltypes\n"
        "${libdir}/qt6/qml/DotTicker/libdottickerquickplugin\\.so\n"
    NOT_FILES "/include/|${libdir}/lib|/plugins/|/bin/|/man/|systemd")

# The Designer plugin where Qt Designer looks for it.
check_package(libdotticker-designer
    FIELDS "\n Depends: [^\n]*libdotticker1 \\(= ${debian_version_regex}\\)" "\n Depends: [^\n]*libqt6widgets6"
        "\n Enhances: designer-qt6\n"
    FILES "${libdir}/qt6/plugins/designer/libdottickerplugin\\.so\n"
    NOT_FILES "/include/|${libdir}/lib|/qml/|/bin/|/man/|systemd")

# The programs with their manual pages, the systemd units and the examples.
check_package(dotticker-tools
    FIELDS "\n Depends: [^\n]*libdotticker1 \\(= ${debian_version_regex}\\)" "\n Depends: [^\n]*libgif7"
        "\n Depends: [^\n]*libmosquitto1" "\n Depends: [^\n]*libqt6websockets6" "\n Depends: [^\n]*libsystemd0"
    FILES
        " \\./usr/bin/dotticker-render\n"
        " \\./usr/bin/dotticker-sign\n"
        " \\./usr/bin/dotticker-fleet\n"
        " \\./usr/bin/dotticker-monitor\n"
        " \\./usr/share/man/man1/dotticker-render\\.1\\.gz\n"
        " \\./usr/share/man/man1/dotticker-sign\\.1\\.gz\n"
        " \\./usr/share/man/man1/dotticker-fleet\\.1\\.gz\n"
        " \\./usr/share/man/man1/dotticker-monitor\\.1\\.gz\n"
        " \\./usr/lib/systemd/system/dotticker-sign@\\.service\n"
        " \\./usr/lib/systemd/system/dotticker-page\\.service\n"
        " \\./usr/share/doc/dotticker-tools/examples/sign-platform1\\.conf\n"
        " \\./usr/share/doc/dotticker-tools/examples/page\\.conf\n"
    NOT_FILES "/include/|${libdir}/")

set(debs "")
foreach(package IN LISTS packages)
    list(APPEND debs ${${package}_deb})
endforeach()

# lintian finds no error and no warning but those its overrides explain.
execute_process(COMMAND lintian --fail-on error,warning ${debs}
    OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lintian (${result}):\n${verdict}")
endif()

# apt resolves every package's dependencies on this system.
output(simulation apt-get install --simulate --no-install-recommends ${debs})
foreach(package IN LISTS packages)
    expect_match("${simulation}" "\nInst ${package} " "apt would install ${package}")
    expect_match("${simulation}" "\nConf ${package} " "apt would configure ${package}")
endforeach()

foreach(deb IN LISTS debs)
    run(dpkg-deb -x ${deb} ${root})
endforeach()
set(libraries ${root}/usr/lib/x86_64-linux-gnu)

# Each package's changelog is the source's, its newest entry this version.
file(READ ${SOURCE_DIR}/packaging/debian/changelog source_changelog)
foreach(package IN LISTS packages)
    output(changelog gzip -dc ${root}/usr/share/doc/${package}/changelog.Debian.gz)
    if(NOT changelog STREQUAL source_changelog)
        message(FATAL_ERROR "${package}'s changelog is not packaging/debian/changelog:\n${changelog}")
    endif()
endforeach()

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
        ${root}/usr/bin/dotticker-monitor
        ${libraries}/qt6/plugins/designer/libdottickerplugin.so
        ${libraries}/qt6/qml/DotTicker/libdottickerquickplugin.so)
    output(dynamic readelf -d ${program})
    expect_no_match("${dynamic}" "R(UN)?PATH" "${program}'s dynamic section")
endforeach()

# Each manual page is the program's own, of this version, with its options.
foreach(program dotticker-render dotticker-sign dotticker-fleet dotticker-monitor)
    output(page gzip -dc ${root}/usr/share/man/man1/${program}.1.gz)
    string(TOUPPER ${program} title)
    expect_match("${page}" "\n\\.TH ${title} \"1\" \"[^\"]+\" \"${program} ${version_regex}\"" "${program}'s manual page")
    expect_match("${page}" "\n\\.SH NAME\n${program} \\\\- [a-z]" "${program}'s manual page")
    expect_match("${page}" "\n\\.SH OPTIONS\n" "${program}'s manual page")
    expect_match("${page}" "\\\\-\\\\-version" "${program}'s manual page")
endforeach()

# The units load and verify against the unpacked root, with systemd's own
# units beside them (the targets they are ordered after), and no manager
# running. systemd's own reading of their hardening: each runs under a
# transient user, on a read-only system, without home directories or a way to
# gain privileges, and is exposed no more than now (1.3 on its scale of 10): a
# unit that needs more says so by raising the figure here.
file(COPY /usr/lib/systemd/system DESTINATION ${WORK_DIR}/root/lib/systemd)
# The sign's reload is procps's kill (Priority: important, on every system).
file(COPY /bin/kill DESTINATION ${root}/bin)
foreach(unit dotticker-page.service dotticker-sign@platform1.service)
    expect_silent("systemd-analyze verify ${unit}"
        systemd-analyze verify --man=no --generators=no --root=${root} ${unit})
    execute_process(COMMAND systemd-analyze security --offline=yes --root=${root} --threshold=13 --no-pager ${unit}
        OUTPUT_VARIABLE exposure ERROR_VARIABLE exposure RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${unit} is more exposed than 1.3 (${result}):\n${exposure}")
    endif()
    foreach(protection "User=/DynamicUser= +Service runs under a transient non-root user identity"
            "ProtectSystem= +Service has strict read-only access" "ProtectHome= +Service has no access to home"
            "NoNewPrivileges= +Service processes cannot acquire new privileges" "PrivateTmp= ")
        # A check mark, "+" outside a UTF-8 locale.
        expect_match("${exposure}" "\n(✓|\\+) ${protection}" "${unit}'s hardening")
    endforeach()
endforeach()

# Both are services of Type=notify that say when they serve and feed a
# watchdog; the sign reads its config again on systemctl reload.
foreach(unit dotticker-page.service dotticker-sign@.service)
    file(READ ${root}/usr/lib/systemd/system/${unit} text)
    foreach(setting "Type=notify" "NotifyAccess=main" "WatchdogSec=[0-9]+s")
        expect_match("${text}" "\n${setting}\n" "${unit}'s ${setting}")
    endforeach()
endforeach()
file(READ ${root}/usr/lib/systemd/system/dotticker-sign@.service text)
expect_match("${text}" "\nExecStart=/usr/bin/dotticker-sign --headless --config /etc/dotticker/sign-%i\\.conf\n"
    "the sign's config")
expect_match("${text}" "\nExecReload=/bin/kill -HUP \\$MAINPID\n" "the sign's reload")

build_consumers(${root}/usr ${WORK_DIR}/consumer)
run_installed_programs(${root}/usr/bin ${libraries} ${VERSION})

# A Qt Quick program finds the QML module in the unpacked root by its import path.
run_qml_consumer(${libraries}/qt6/qml ${libraries} ${WORK_DIR}/qml-consumer)
