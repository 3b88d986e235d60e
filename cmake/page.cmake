# orbiform.html: one page that runs the tool and the exporter, built here for
# WebAssembly, from disk with nothing else. Each program is an emscripten module
# with its WebAssembly inside it (base64), run in a worker of the page; the page's
# own files and both modules go into one file.
#
# The tool is the same sources but its terminal: the page's console pane, whose
# reads suspend the run (asyncify) until the keys are there. The exporter is the
# same sources but its threads, which a page opened from disk cannot start (no
# shared memory without cross-origin isolation): its pipe, its writer and its
# side-by-side passes run in turn on the one thread, giving the same bytes.

# A build for shared memory (-pthread, as node's) cannot make the page, which no
# page from disk could start: the page has a build of its own (.ci/page).
if(CMAKE_CXX_FLAGS MATCHES "-pthread")
  message(STATUS "orbiform.html is not built here (-pthread): .ci/page builds it without threads")
  return()
endif()

set(page_tool_sources src/run/main.cc src/output/records.cc src/run/terminal_page.cc)
foreach(source IN LISTS ORBIFORM_CORE_SOURCES)
  if(NOT source MATCHES "terminal_")
    list(APPEND page_tool_sources ${source})
  endif()
endforeach()

get_target_property(page_export_core_sources orbiform_export_core SOURCES)
list(TRANSFORM page_export_core_sources REPLACE "background_writer\\.cc$" "background_writer_in_turn.cc")
list(TRANSFORM page_export_core_sources REPLACE "record_pipe\\.cc$" "record_pipe_in_turn.cc")
list(TRANSFORM page_export_core_sources REPLACE "side_by_side_threads\\.cc$" "side_by_side_in_turn.cc")
set(page_export_sources src/export/main.cc ${page_export_core_sources})

# Both modules: made for a worker, started by the page, their files in memory, the
# memory growing up to what a page may have (a 1000 x 1000 SPHERES file is 166 MB).
set(page_module_flags
  -sMODULARIZE=1 -sENVIRONMENT=worker -sSINGLE_FILE=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=1
  -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB
  "-sEXPORTED_RUNTIME_METHODS=['callMain','ccall','setValue','allocateUTF8','FS']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc']")

# The numbers for the page: the shared ones, built again for a page's objects.
get_target_property(page_numbers_sources orbiform_numbers SOURCES)
add_library(orbiform_page_numbers STATIC ${page_numbers_sources})
target_include_directories(orbiform_page_numbers PUBLIC src ${ORBIFORM_WIDE_UINT_DIR})

add_executable(orbiform_page_tool ${page_tool_sources})
target_include_directories(orbiform_page_tool PRIVATE src)
target_link_libraries(orbiform_page_tool PRIVATE orbiform_ext80 orbiform_page_numbers)
# Asyncify unwinds only through code without exception handling, the key reads are
# outside the floating-point stop's try: the exceptions are emscripten's own.
target_compile_options(orbiform_page_tool PRIVATE -fexceptions)
target_link_options(orbiform_page_tool PRIVATE ${page_module_flags} -fexceptions -sEXPORT_NAME=OrbiformTool
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536)

add_executable(orbiform_page_export ${page_export_sources})
# Neither is run by node: none of a node build's link options.
set_target_properties(orbiform_page_tool orbiform_page_export PROPERTIES ORBIFORM_BROWSER ON)
target_include_directories(orbiform_page_export PRIVATE src)
target_compile_definitions(orbiform_page_export PRIVATE ORBIFORM_VERSION="${PROJECT_VERSION}")
target_link_libraries(orbiform_page_export PRIVATE orbiform_page_numbers)
# WebAssembly's own exceptions: the exporter's calls pay nothing for them.
target_compile_options(orbiform_page_export PRIVATE -fwasm-exceptions)
target_link_options(orbiform_page_export PRIVATE ${page_module_flags} -fwasm-exceptions
  -sEXPORT_NAME=OrbiformExport)

set(page_sources
  ${PROJECT_SOURCE_DIR}/src/page/page.html
  ${PROJECT_SOURCE_DIR}/src/page/page.css
  ${PROJECT_SOURCE_DIR}/src/page/page.js
  ${PROJECT_SOURCE_DIR}/src/page/tool_worker.js
  ${PROJECT_SOURCE_DIR}/src/page/export_worker.js)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/orbiform.html
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${PROJECT_BINARY_DIR}/orbiform.html
          -DPAGE_DIR=${PROJECT_SOURCE_DIR}/src/page
          -DTOOL_JS=$<TARGET_FILE:orbiform_page_tool> -DEXPORT_JS=$<TARGET_FILE:orbiform_page_export>
          -P ${PROJECT_SOURCE_DIR}/cmake/page_assemble.cmake
  DEPENDS ${page_sources} ${PROJECT_SOURCE_DIR}/cmake/page_assemble.cmake orbiform_page_tool
          orbiform_page_export
  COMMENT "Putting the page and both programs into orbiform.html"
  VERBATIM)
add_custom_target(orbiform_page ALL DEPENDS ${PROJECT_BINARY_DIR}/orbiform.html)
