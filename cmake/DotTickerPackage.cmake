# `cpack -G DEB` in a shared build (the default) configured with
# -DCMAKE_INSTALL_PREFIX=/usr makes the packages a Debian user expects, one for
# each install component:
#   libdotticker1          the shared libraries (SONAME libdot….so.1)
#   libdotticker-dev       headers, CMake package, pkg-config files, .so links
#   qml6-module-dotticker  the QML module DotTicker
#   libdotticker-designer  the Qt Designer plugin
#   dotticker-tools        the programs, their manual pages, systemd units and examples
# dpkg-shlibdeps finds the system's libraries each package needs; each needs
# libdotticker1 of its own version. Each carries its copyright and Debian
# changelog (packaging/debian/), and its lintian overrides, which say why.
set(CPACK_PACKAGE_NAME dotticker)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "DotTicker maintainers <maintainers@users.noreply.c-seed-efb869b9.example>")
set(CPACK_STRIP_FILES ON)

# The Debian revision comes from the changelog's newest entry,
# "dotticker (1.0.0-1) unstable; urgency=medium".
set(DOTTICKER_DEBIAN_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DOTTICKER_DEBIAN_CHANGELOG})
file(STRINGS ${DOTTICKER_DEBIAN_CHANGELOG} newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^dotticker \\(([^-]+)-([^)]+)\\)")
    message(FATAL_ERROR "${DOTTICKER_DEBIAN_CHANGELOG}: no version in its first line: ${newest_entry}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(WARNING "${DOTTICKER_DEBIAN_CHANGELOG}: the newest entry is for ${CMAKE_MATCH_1}, "
        "the project is ${PROJECT_VERSION}: add an entry before making packages")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
set(CPACK_DEBIAN_PACKAGE_SOURCE dotticker)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps reads the programs' and plugins' needs of the libraries here
# in the build tree; the dependency on their package is declared below.
foreach(library IN LISTS DOTTICKER_INSTALLED_LIBRARIES)
    get_target_property(library_dir ${library} BINARY_DIR)
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${library_dir})
endforeach()
# A shlibs file and the ldconfig trigger for the shared libraries.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Every other package needs the shared libraries of its own version; a
# static build has none to package.
if(BUILD_SHARED_LIBS)
    set(CPACK_COMPONENTS_ALL Libraries Development)
    set(libraries Libraries)
else()
    set(CPACK_COMPONENTS_ALL Development)
    set(libraries "")
endif()
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME libdotticker${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
# The board's faces: the outline face and the dot faces drawn for its heights.
# dpkg runs ldconfig once after the packages of a run are in.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/libdotticker1.triggers
    ${PROJECT_BINARY_DIR}/debian/libdotticker1/triggers COPYONLY)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/libdotticker1/triggers)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, xfonts-base, xfonts-efont-unicode, fonts-misaki")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SUGGESTS "xfonts-unifont")
set(CPACK_DEBIAN_LIBRARIES_DESCRIPTION [[LED dot-matrix sign widget for Qt 6 - shared libraries
The TDotTicker widget shows the lines of an electric sign dot by dot and
scrolls them as such signs do. This package holds its shared libraries: the
widget, its show engine and platform layer, the Qt Quick item and the LED
network output (E1.31/sACN, Art-Net, DDP).]])

set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS ${libraries})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libdotticker-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
# What the CMake package's find_dependency(Qt6 …) and the headers need.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev")
if(TARGET dottickerquick)
    string(APPEND CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ", qt6-declarative-dev")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION [[LED dot-matrix sign widget for Qt 6 - development files
The headers in /usr/include/DotTicker/, a CMake package (DotTicker) and
pkg-config files (dotticker, dotnetwork) to build programs with the
TDotTicker widget, its Qt Quick item and its LED network output.]])

if(TARGET dottickerquick)
    list(APPEND CPACK_COMPONENTS_ALL QmlModule)
endif()
set(CPACK_COMPONENT_QMLMODULE_DEPENDS ${libraries})
set(CPACK_DEBIAN_QMLMODULE_PACKAGE_NAME qml6-module-dotticker)
set(CPACK_DEBIAN_QMLMODULE_PACKAGE_SECTION libs)
# The module's qmldir says `depends QtQuick`.
set(CPACK_DEBIAN_QMLMODULE_PACKAGE_DEPENDS "qml6-module-qtquick")
set(CPACK_DEBIAN_QMLMODULE_DESCRIPTION [[LED dot-matrix sign for Qt Quick - QML module
The QML module DotTicker: `import DotTicker` gives the item DotTicker, the
lines of an electric sign shown dot by dot, with the same show as the
TDotTicker widget.]])

if(TARGET dottickerplugin)
    list(APPEND CPACK_COMPONENTS_ALL Designer)
endif()
set(CPACK_COMPONENT_DESIGNER_DEPENDS ${libraries})
set(CPACK_DEBIAN_DESIGNER_PACKAGE_NAME libdotticker-designer)
set(CPACK_DEBIAN_DESIGNER_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_DESIGNER_PACKAGE_ENHANCES "designer-qt6")
set(CPACK_DEBIAN_DESIGNER_DESCRIPTION [[LED dot-matrix sign widget for Qt 6 - Qt Designer plugin
The TDotTicker widget in Qt Designer's widget box, with its properties in
the property editor and its show running on the form.]])

if(DOTTICKER_INSTALLED_PROGRAMS)
    list(APPEND CPACK_COMPONENTS_ALL Tools)
endif()
set(CPACK_COMPONENT_TOOLS_DEPENDS ${libraries})
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME dotticker-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION [[LED dot-matrix signs - renderer, live sign, fleet command and monitor
dotticker-render writes a show of the board as an animated GIF, PNG frames or
video; dotticker-sign runs a sign live, on a screen or on LED matrices over
the network (E1.31/sACN, Art-Net, DDP); dotticker-fleet runs a fleet of signs
through an MQTT broker and serves the operator's page; dotticker-monitor shows
what a matrix would show of the frames it receives. Systemd units run a sign
(dotticker-sign@.service) and the page (dotticker-page.service).]])

# Debian's files for each package: its copyright, its changelog and its
# lintian overrides (those of every package, then its own) in /usr/share/…;
# in the packages only, not in a plain `cmake --install`.
set(debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
execute_process(COMMAND ${GZIP_EXECUTABLE} -9nc ${DOTTICKER_DEBIAN_CHANGELOG}
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    install(FILES ${debian_dir}/copyright ${PROJECT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
        COMPONENT ${component} EXCLUDE_FROM_ALL)
    file(READ ${debian_dir}/lintian-overrides overrides)
    if(EXISTS ${debian_dir}/${package}.lintian-overrides)
        file(READ ${debian_dir}/${package}.lintian-overrides own_overrides)
        string(APPEND overrides ${own_overrides})
    endif()
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/${package}/lintian-overrides CONTENT "${overrides}" @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/debian/${package}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
        COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
include(CPack)
