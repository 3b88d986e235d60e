# WebAssembly with Debian's emscripten package, the programs run by node. Debian's
# own platform file does the compiler set-up; this one adds what the programs need
# on node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The exporter's meshes write on threads of their own, so every object is built for
# shared memory; the floating-point stop's fast pass ends by an exception, caught
# through JavaScript (emscripten 3.1.6 loses WebAssembly's own exceptions between
# threads: with -pthread, -fwasm-exceptions leaves every throw uncaught).
set(CMAKE_C_FLAGS_INIT "-pthread -fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-pthread -fexceptions")

# The link runs emscripten's JavaScript optimizer, which loads Debian's acorn
# (node-acorn) from node's shared module directory.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

set(CMAKE_CROSSCOMPILING_EMULATOR node CACHE FILEPATH "Runs a built program here")
