# rvx_add_engine(TARGET DIRECTORY DIR SOURCES source...)
# An engine rvx_txif: librvx_txif.so or rvx_txif.dll, alone in DIR so that it
# is never mistaken for another engine of that name. On Windows its sixteen
# operations are exported under their ordinals (bridge/engine_ordinals.cmake),
# and the runtime is linked in, so that it needs no DLL beyond the system's.
# An engine that reads neither text information nor passwords defines the
# functions of engines/plain_engine.h and adds engines/plain_engine.cpp.

include(${PROJECT_SOURCE_DIR}/bridge/engine_ordinals.cmake)

function(rvx_add_engine target)
    cmake_parse_arguments(ARG "" "DIRECTORY" "SOURCES" ${ARGN})
    add_library(${target} SHARED ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME rvx_txif
        LIBRARY_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
        RUNTIME_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
        ARCHIVE_OUTPUT_DIRECTORY ${ARG_DIRECTORY})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${target} PRIVATE RVX_ENGINE_BUILD)
    if(WIN32)
        set(def_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
        rvx_write_engine_def(${def_file} EXPORT)
        target_sources(${target} PRIVATE ${def_file})
        set_target_properties(${target} PROPERTIES PREFIX "")
        target_link_options(${target} PRIVATE -static)
    endif()
endfunction()
