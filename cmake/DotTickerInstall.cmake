# What `cmake --install` puts under the prefix: the board's libraries with the
# platform layer beneath them, the LED network output, all their headers, the
# renderer and the live sign, and a CMake package. find_package(DotTicker) in
# another project gives DotTicker::dotticker and DotTicker::dotnetwork.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DOTTICKER_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/DotTicker)
set(DOTTICKER_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/DotTicker)

install(TARGETS dotplatform dotwidgets dotshow dotticker dotnetwork EXPORT DotTickerTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${DOTTICKER_INCLUDE_DIR})
install(TARGETS dotticker-render dotticker-sign RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The board's header includes the platform's, so all sets go into one directory.
foreach(library dotplatform dotwidgets dotshow dotticker dotnetwork)
    get_target_property(sources ${library} SOURCES)
    get_target_property(directory ${library} SOURCE_DIR)
    list(FILTER sources INCLUDE REGEX "\\.h$")
    list(TRANSFORM sources PREPEND ${directory}/)
    install(FILES ${sources} DESTINATION ${DOTTICKER_INCLUDE_DIR})
endforeach()

install(EXPORT DotTickerTargets
    NAMESPACE DotTicker::
    DESTINATION ${DOTTICKER_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/DotTickerConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/DotTickerConfig.cmake
    INSTALL_DESTINATION ${DOTTICKER_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/DotTickerConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/DotTickerConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/DotTickerConfigVersion.cmake
    DESTINATION ${DOTTICKER_PACKAGE_DIR})
