# What `cmake --install` puts under the prefix, in the components that the
# Debian packages are made of (see cmake/DotTickerPackage.cmake):
# - Libraries: the shared libraries of the board, its platform layer, the Qt
#   Quick item and the LED network output (in a shared build);
# - Development: the headers in include/DotTicker/, the static libraries or the
#   shared libraries' links, a CMake package and pkg-config files;
# - QmlModule: the QML module DotTicker, where Qt looks for it;
# - Designer: the Qt Designer plugin, in Qt's plugin directory under the prefix;
# - Tools: the renderer, the live sign and the fleet's command, with their
#   manual pages, systemd units and examples (see packaging/).
# find_package(DotTicker) in another project gives DotTicker::dotticker,
# DotTicker::dotnetwork and DotTicker::dottickerquick (with
# DotTicker::dottickerquickplugin in a static build); pkg-config --cflags --libs dotticker (dotnetwork)
# gives the same to other build systems.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DOTTICKER_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/DotTicker)
set(DOTTICKER_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/DotTicker)
set(DOTTICKER_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(DOTTICKER_DESIGNER_DIR ${QT6_INSTALL_PLUGINS}/designer)
set(DOTTICKER_QML_DIR ${QT6_INSTALL_QML}/DotTicker)

# The installed libraries, programs and plugins of the parts built.
set(DOTTICKER_INSTALLED_LIBRARIES dotplatform dotwidgets dotshow dotticker)
foreach(library dotnetwork dottickerquick)
    if(TARGET ${library})
        list(APPEND DOTTICKER_INSTALLED_LIBRARIES ${library})
    endif()
endforeach()
set(DOTTICKER_INSTALLED_PROGRAMS "")
if(TARGET dotticker-render)
    set(DOTTICKER_INSTALLED_PROGRAMS dotticker-render dotticker-sign dotticker-fleet dotticker-monitor)
endif()

# qt_standard_project_setup gives every target the run path $ORIGIN:$ORIGIN/../lib.
# In the system's library directory nothing carries one (Debian's policy);
# under another prefix the renderer and the Designer plugin find the shared
# libraries through a path relative to themselves.
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    set_target_properties(${DOTTICKER_INSTALLED_LIBRARIES} ${DOTTICKER_INSTALLED_PROGRAMS} PROPERTIES INSTALL_RPATH "")
    foreach(plugin dottickerplugin dottickerquickplugin)
        if(TARGET ${plugin})
            set_target_properties(${plugin} PROPERTIES INSTALL_RPATH "")
        endif()
    endforeach()
else()
    if(TARGET dottickerplugin)
        file(RELATIVE_PATH from_designer /${DOTTICKER_DESIGNER_DIR} /${CMAKE_INSTALL_LIBDIR})
        set_target_properties(dottickerplugin PROPERTIES INSTALL_RPATH "$ORIGIN/${from_designer}")
    endif()
    if(TARGET dottickerquickplugin)
        file(RELATIVE_PATH from_qml /${DOTTICKER_QML_DIR} /${CMAKE_INSTALL_LIBDIR})
        set_target_properties(dottickerquickplugin PROPERTIES INSTALL_RPATH "$ORIGIN/${from_qml}")
    endif()
endif()

# Consumers include <DotTicker/DotTicker.h>; the headers include each other by
# their plain names, which resolve inside include/DotTicker/.
install(TARGETS ${DOTTICKER_INSTALLED_LIBRARIES} EXPORT DotTickerTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Libraries NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    PUBLIC_HEADER DESTINATION ${DOTTICKER_INCLUDE_DIR} COMPONENT Development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${DOTTICKER_GENERATED_INCLUDE_DIR}/DotTicker/DotTickerVersion.h
    DESTINATION ${DOTTICKER_INCLUDE_DIR} COMPONENT Development)
if(DOTTICKER_INSTALLED_PROGRAMS)
    install(TARGETS ${DOTTICKER_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
endif()
if(TARGET dottickerplugin)
    install(TARGETS dottickerplugin LIBRARY DESTINATION ${DOTTICKER_DESIGNER_DIR} COMPONENT Designer)
endif()

# The QML module: its plugin, qmldir and type description where Qt looks for
# `import DotTicker` (qmlls and Qt Creator read the type description). A
# static module's plugin is an archive that a program links, with its
# resources and initialiser: DotTicker::dottickerquickplugin.
if(TARGET dottickerquick)
    if(BUILD_SHARED_LIBS)
        install(TARGETS dottickerquickplugin LIBRARY DESTINATION ${DOTTICKER_QML_DIR} COMPONENT QmlModule)
    else()
        install(TARGETS dottickerquickplugin ${DOTTICKER_QUICK_OUTPUT_TARGETS} EXPORT DotTickerTargets
            ARCHIVE DESTINATION ${DOTTICKER_QML_DIR} COMPONENT Development
            OBJECTS DESTINATION ${DOTTICKER_QML_DIR} COMPONENT Development)
    endif()
    install(FILES
        ${PROJECT_BINARY_DIR}/qml/DotTicker/qmldir
        ${PROJECT_BINARY_DIR}/qml/DotTicker/dottickerquick.qmltypes
        DESTINATION ${DOTTICKER_QML_DIR} COMPONENT QmlModule)
endif()

install(EXPORT DotTickerTargets
    NAMESPACE DotTicker::
    DESTINATION ${DOTTICKER_PACKAGE_DIR}
    COMPONENT Development)
set(DOTTICKER_QT_COMPONENTS Widgets)
if(TARGET dotnetwork)
    list(APPEND DOTTICKER_QT_COMPONENTS Network)
endif()
if(TARGET dottickerquick)
    list(APPEND DOTTICKER_QT_COMPONENTS Quick)
endif()
list(JOIN DOTTICKER_QT_COMPONENTS " " DOTTICKER_QT_COMPONENTS)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/DotTickerConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/DotTickerConfig.cmake
    INSTALL_DESTINATION ${DOTTICKER_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/DotTickerConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/DotTickerConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/DotTickerConfigVersion.cmake
    DESTINATION ${DOTTICKER_PACKAGE_DIR}
    COMPONENT Development)

# The pkg-config files find the prefix from their own place, so the package
# works wherever the prefix is unpacked: dotticker.pc for the board,
# dotnetwork.pc for the LED network output beside it. A static build's
# consumers link Qt's libraries themselves and see the headers' static
# definitions.
file(RELATIVE_PATH DOTTICKER_PKGCONFIG_PREFIX /${DOTTICKER_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" DOTTICKER_PKGCONFIG_PREFIX ${DOTTICKER_PKGCONFIG_PREFIX})
if(BUILD_SHARED_LIBS)
    set(DOTTICKER_PKGCONFIG_CFLAGS "")
    set(DOTNETWORK_PKGCONFIG_CFLAGS "")
else()
    set(DOTTICKER_PKGCONFIG_CFLAGS
        " -DDOTPLATFORM_STATIC_DEFINE -DDOTWIDGETS_STATIC_DEFINE -DDOTSHOW_STATIC_DEFINE -DDOTTICKER_STATIC_DEFINE")
    set(DOTNETWORK_PKGCONFIG_CFLAGS " -DDOTPLATFORM_STATIC_DEFINE -DDOTSHOW_STATIC_DEFINE -DDOTNETWORK_STATIC_DEFINE")
endif()
set(pkgconfig_files dotticker)
if(TARGET dotnetwork)
    list(APPEND pkgconfig_files dotnetwork)
endif()
foreach(name IN LISTS pkgconfig_files)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${name}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc
        DESTINATION ${DOTTICKER_PKGCONFIG_DIR}
        COMPONENT Development)
endforeach()

