# The Windows engine host and engines that a Linux tree runs under wine: the
# remote bridge in a Linux JVM drives rvxhost.exe with the demonstration
# engine's DLL (tests/jvm, the demonstration, the benchmarks) or the faulty
# test engine's (the demonstration). Built in ${CMAKE_BINARY_DIR}/wine-hosts
# from the same sources as a Release tree of its own: 32-bit where this
# machine executes 32-bit code, as the shipping target, and 64-bit
# otherwise. Each engine's folder holds a copy of rvxhost.exe, which binds
# the engine beside it.
#
#   RVX_WINE_HOSTS_BITS     32 or 64
#   RVX_WINE_HOSTS_LOADER   the wine loader that runs them
#   RVX_WINE_DEMO_HOST      rvxhost.exe beside the demonstration engine
#   RVX_WINE_FAULTY_HOST    rvxhost.exe beside the faulty test engine

include(ExternalProject)

execute_process(COMMAND /lib/ld-linux.so.2 --version RESULT_VARIABLE no_32_bit_loader
                OUTPUT_QUIET ERROR_QUIET)
if(no_32_bit_loader EQUAL 0)
    set(RVX_WINE_HOSTS_BITS 32)
    set(toolchain ${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake)
    set(RVX_WINE_HOSTS_LOADER wine)
else()
    set(RVX_WINE_HOSTS_BITS 64)
    set(toolchain ${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake)
    set(RVX_WINE_HOSTS_LOADER /usr/lib/wine/wine64)
endif()

set(RVX_WINE_HOSTS_DIR ${CMAKE_BINARY_DIR}/wine-hosts)
set(RVX_WINE_DEMO_HOST ${RVX_WINE_HOSTS_DIR}/engines/demo/rvxhost.exe)
set(RVX_WINE_FAULTY_HOST ${RVX_WINE_HOSTS_DIR}/engines/faulty/lib/rvxhost.exe)

ExternalProject_Add(rvx_wine_hosts
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${RVX_WINE_HOSTS_DIR}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=Release
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel 2
                  --target rvxhost rvx_txif_demo rvx_txif_faulty
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${RVX_WINE_DEMO_HOST} ${RVX_WINE_FAULTY_HOST})
