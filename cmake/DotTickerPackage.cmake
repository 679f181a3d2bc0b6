# `cpack -G DEB` in a shared build (the default) configured with
# -DCMAKE_INSTALL_PREFIX=/usr makes two Debian packages: dotticker (the shared
# libraries, the renderer and the live sign) and dotticker-dev (everything a program that uses
# the board is built with, and the Designer plugin). Each package's description
# begins with its own summary line. dpkg-shlibdeps finds the libraries
# dotticker needs; dotticker-dev needs this dotticker and Qt's development
# files, which bring every library its plugin links.
set(CPACK_PACKAGE_NAME dotticker)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "DotTicker maintainers <maintainers@users.noreply.c-seed-efb869b9.example>")
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file and the ldconfig trigger for the shared libraries.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME dotticker)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "LED dot-matrix sign widget for Qt 6\nThe shared libraries of the TDotTicker widget, its show engine and platform layer and its LED network output (E1.31, Art-Net, DDP); dotticker-render, which writes a show of the board as an animated GIF, PNG frames or video, and dotticker-sign, the live sign.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME dotticker-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev")
# The CMake package's DotTicker::dottickerquick finds Qt Quick's.
if(TARGET dottickerquick)
    string(APPEND CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ", qt6-declarative-dev")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "LED dot-matrix sign widget for Qt 6 - development files\nHeaders in include/DotTicker/, a CMake package, pkg-config files and the Qt Designer plugin of the TDotTicker widget.")
include(CPack)
