# The Windows engine host and engines that a Linux tree runs under wine: the
# remote bridge in a Linux JVM drives rvxhost.exe with the demonstration
# engine's DLL (tests/jvm, the demonstration, the benchmarks) or the faulty
# test engine's (the demonstration, the benchmarks). Built from the same
# sources in Release trees of their own: 32-bit, the shipping target, in
# win32-hosts, whose rvxhost.exe the Linux release also carries; and where
# this machine cannot execute 32-bit code, 64-bit in win64-hosts, which then
# runs under wine instead. Each engine's folder holds a copy of rvxhost.exe,
# which binds the engine beside it.
#
#   RVX_WINE_HOSTS_BITS     32 or 64: the hosts that run here
#   RVX_WINE_HOSTS_LOADER   the wine loader that runs them
#   RVX_WINE_DEMO_HOST      rvxhost.exe beside the demonstration engine
#   RVX_WINE_FAULTY_HOST    rvxhost.exe beside the faulty test engine
#   RVX_WIN32_HOST          the 32-bit rvxhost.exe for the release
#   RVX_WIN32_DEMO_ENGINE_DIR   the folder of the 32-bit demonstration engine
#   target rvx_wine_hosts   builds all of them

include(ExternalProject)

# rvx_windows_hosts(TARGET FOLDER TOOLCHAIN)
function(rvx_windows_hosts target folder toolchain)
    ExternalProject_Add(${target}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${folder}
        CMAKE_GENERATOR Ninja
        CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=Release
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel 2
                      --target rvxhost rvx_txif_demo rvx_txif_faulty
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${folder}/bridge/remote/rvxhost.exe
                         ${folder}/engines/demo/rvxhost.exe
                         ${folder}/engines/faulty/lib/rvxhost.exe)
endfunction()

set(win32_hosts ${CMAKE_BINARY_DIR}/win32-hosts)
rvx_windows_hosts(rvx_win32_hosts ${win32_hosts} ${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake)
set(RVX_WIN32_HOST ${win32_hosts}/bridge/remote/rvxhost.exe)
set(RVX_WIN32_DEMO_ENGINE_DIR ${win32_hosts}/engines/demo)
add_custom_target(rvx_wine_hosts DEPENDS rvx_win32_hosts)

execute_process(COMMAND /lib/ld-linux.so.2 --version RESULT_VARIABLE no_32_bit_loader
                OUTPUT_QUIET ERROR_QUIET)
if(no_32_bit_loader EQUAL 0)
    set(RVX_WINE_HOSTS_BITS 32)
    set(RVX_WINE_HOSTS_LOADER wine)
    set(running ${win32_hosts})
else()
    set(RVX_WINE_HOSTS_BITS 64)
    set(RVX_WINE_HOSTS_LOADER /usr/lib/wine/wine64)
    set(running ${CMAKE_BINARY_DIR}/win64-hosts)
    rvx_windows_hosts(rvx_win64_hosts ${running} ${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake)
    add_dependencies(rvx_wine_hosts rvx_win64_hosts)
endif()
set(RVX_WINE_DEMO_HOST ${running}/engines/demo/rvxhost.exe)
set(RVX_WINE_FAULTY_HOST ${running}/engines/faulty/lib/rvxhost.exe)
