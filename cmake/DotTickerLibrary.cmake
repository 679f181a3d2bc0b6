# One of the installed libraries (the platform layer, the show engine, the
# widget, the Qt Quick item, the LED network output), set up alike for a
# shared build and a static one:
#   dotticker_library(target ExportHeader.h PublicHeader.h …)
# - only what the public headers mark with the library's export macro is
#   visible outside a shared library, which carries a SONAME of the major version;
# - the export header is generated into the build tree's include/DotTicker/,
#   beside a forwarding header for each public header, so that code in the tree
#   includes <DotTicker/DotTicker.h> exactly as an installed consumer does;
# - the public headers and the export header are installed (PUBLIC_HEADER);
# - DotTicker::target names it, inside the tree as outside.
include(GenerateExportHeader)

set(DOTTICKER_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/DotTickerVersion.h.in
    ${DOTTICKER_GENERATED_INCLUDE_DIR}/DotTicker/DotTickerVersion.h @ONLY)

function(dotticker_library target export_header)
    # The name a consumer links, used inside the tree too.
    add_library(DotTicker::${target} ALIAS ${target})
    set(generated ${DOTTICKER_GENERATED_INCLUDE_DIR}/DotTicker)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
    generate_export_header(${target} EXPORT_FILE_NAME ${generated}/${export_header})
    if(NOT BUILD_SHARED_LIBS)
        string(TOUPPER ${target}_STATIC_DEFINE static_define)
        target_compile_definitions(${target} PUBLIC ${static_define})
    endif()
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
        $<BUILD_INTERFACE:${generated}>
        $<BUILD_INTERFACE:${DOTTICKER_GENERATED_INCLUDE_DIR}>)

    set(public_headers ${generated}/${export_header})
    foreach(header IN LISTS ARGN)
        file(CONFIGURE OUTPUT ${generated}/${header}
            CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
        list(APPEND public_headers ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    endforeach()
    set_target_properties(${target} PROPERTIES PUBLIC_HEADER "${public_headers}")
endfunction()
