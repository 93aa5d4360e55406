# The release: what `cmake --install` puts under the prefix, the CMake
# package that finds cccbase there, and one archive per target (CPack).
#
#   component cccbase   lib/libcccbase.a, the public headers under include/,
#                       the entries' objects under lib/cccbase/, the package
#                       files under lib/cmake/cccbase/
#   component rvxjava   the bridge (bin/rvxjava.dll on Windows,
#                       lib/librvxjava.so elsewhere), share/java/rvx.jar,
#                       and under remote/ the remote flavour of the bridge
#                       (rvxjava.dll, librvxjava.so) with the engine's host
#                       beside it (rvxhost.exe, rvxhost); the Linux release
#                       also holds the 32-bit Windows host,
#                       remote/win32/rvxhost.exe, for the 32-bit engine
#                       under wine
#
# The engine rvx_txif is the user's: neither its libraries nor the import
# library the Windows bridge is linked with are installed, and nothing of the
# tests, benchmarks, examples or demonstration is. The folders are the same
# for every target and build host, so that every archive has one layout.

include(CMakePackageConfigHelpers)

set(RVX_PACKAGE_DIR lib/cmake/cccbase)

# The library and the entries, under the names a user's project links:
# cccbase::cccbase, cccbase::console_entry and (Windows) cccbase::gui_entry.
# An entry carries cccbase with it.
set(entries cccbase_main)
set_target_properties(cccbase_main PROPERTIES EXPORT_NAME console_entry)
if(WIN32)
    list(APPEND entries cccbase_winmain)
    set_target_properties(cccbase_winmain PROPERTIES EXPORT_NAME gui_entry)
endif()
install(TARGETS cccbase ${entries} EXPORT cccbase-targets
        ARCHIVE DESTINATION lib COMPONENT cccbase
        OBJECTS DESTINATION lib/cccbase COMPONENT cccbase
        INCLUDES DESTINATION include)

# Every header of the library, as programs include it ("ruz/base/flow.h",
# "frame/program.h"). The dialog classes exist only on Windows.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/ruz/base/
        DESTINATION include/ruz/base COMPONENT cccbase
        FILES_MATCHING PATTERN "*.h")
set(frame_only_on_windows "")
if(NOT WIN32)
    set(frame_only_on_windows PATTERN dialog.h EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/frame/
        DESTINATION include/frame COMPONENT cccbase
        FILES_MATCHING PATTERN "*.h" ${frame_only_on_windows})

install(EXPORT cccbase-targets NAMESPACE cccbase:: DESTINATION ${RVX_PACKAGE_DIR} COMPONENT cccbase)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cccbase-config.cmake.in
                              ${CMAKE_BINARY_DIR}/package/cccbase-config.cmake
                              INSTALL_DESTINATION ${RVX_PACKAGE_DIR})
# A program can take any release of the same major version that is at least
# the one it asks for, built for its own pointer size.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/cccbase-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/cccbase-config.cmake
              ${CMAKE_BINARY_DIR}/package/cccbase-config-version.cmake
        DESTINATION ${RVX_PACKAGE_DIR} COMPONENT cccbase)

# The bridge: Java loads it by name from java.library.path. On Windows only
# the DLL is installed: nothing links against rvxjava, so its import library
# stays behind.
if(WIN32)
    install(PROGRAMS $<TARGET_FILE:rvxjava> DESTINATION bin COMPONENT rvxjava)
else()
    install(TARGETS rvxjava LIBRARY DESTINATION lib COMPONENT rvxjava)
endif()
install(FILES ${RVX_JAR} DESTINATION share/java COMPONENT rvxjava)

# The remote flavour and its host, side by side in remote/, where the bridge
# looks for the host by default.
install(PROGRAMS $<TARGET_FILE:rvxjava_remote> $<TARGET_FILE:rvxhost>
        DESTINATION remote COMPONENT rvxjava)
set(remote_files rvxjava_remote rvxhost)
if(NOT WIN32 AND RVX_WIN32_HOST)
    install(PROGRAMS ${RVX_WIN32_HOST} DESTINATION remote/win32 COMPONENT rvxjava)
    list(APPEND remote_files rvx_win32_hosts)
endif()

# The API references, when the tree is given the folder where scripts/docs
# built them (scripts/package does): each under share/doc/ with its component.
set(RVX_API_DOCS "" CACHE PATH "The references built by scripts/docs (build/docs), installed under share/doc")
if(RVX_API_DOCS)
    install(DIRECTORY ${RVX_API_DOCS}/cccbase/html/ DESTINATION share/doc/cccbase COMPONENT cccbase)
    install(DIRECTORY ${RVX_API_DOCS}/rvxjava/ DESTINATION share/doc/rvxjava COMPONENT rvxjava)
endif()

# Everything the rules above install, for builds that make nothing else
# (scripts/package).
add_custom_target(release_files)
add_dependencies(release_files cccbase ${entries} rvxjava rvx_java_classes ${remote_files})

# One archive per target holding both components: rvx-1.0.0-linux-x86_64.tar.gz,
# rvx-1.0.0-win32.zip, rvx-1.0.0-win64.zip, each unpacking into a folder of
# the same name.
if(WIN32)
    math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
    set(RVX_PACKAGE_TARGET win${bits})
    set(CPACK_GENERATOR ZIP)
else()
    string(TOLOWER ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR} RVX_PACKAGE_TARGET)
    set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${RVX_PACKAGE_TARGET})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL cccbase rvxjava)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
include(CPack)
