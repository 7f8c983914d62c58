# orvane_library(<name> [sources…]): one of the tree's own libraries, static or shared as
# ORVANE_SHARED_LIBS says (CMakeLists.txt).
#
# Shared, the libraries land in one folder, lib/ of the build tree, which the executables and the
# libraries find through their run path (CMake's build-tree RPATH). A library stays linked where
# nothing of it is called: a screen group brings its QML resources, which register themselves as
# the library loads. Each library names every library it needs (--no-undefined), as the layers'
# order asks.
if(ORVANE_SHARED_LIBS)
  set(ORVANE_LIB_DIR "${CMAKE_BINARY_DIR}/lib")
  add_link_options("LINKER:--no-as-needed")
endif()

function(orvane_library name)
  if(ORVANE_SHARED_LIBS)
    add_library(${name} SHARED ${ARGN})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${ORVANE_LIB_DIR}")
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  else()
    add_library(${name} STATIC ${ARGN})
  endif()
  set_target_properties(${name} PROPERTIES ORVANE_LIBRARY ON)
endfunction()
