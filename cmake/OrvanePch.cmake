# Every C++ unit of the tree parses the Qt core headers, and under the sanitizers parsing is about
# half of a unit's compile time: they are parsed once, into a precompiled header that the libraries
# and executables reuse. A unit for which GCC finds the header unusable parses the headers as
# before, so the precompiled header only ever saves time.
option(ORVANE_PCH "Parse the Qt core headers once for the whole tree" ON)

if(ORVANE_PCH)
  add_library(orvane_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
  target_link_libraries(orvane_pch PRIVATE Qt5::Core)
  target_precompile_headers(orvane_pch PRIVATE <QtCore/QtCore>)
  if(CCACHE_PROGRAM)
    # ccache caches a unit built on a precompiled header only when told its defines and times
    # may be left out of the hash (the header's own hash stands for them).
    set(launcher "${CMAKE_COMMAND}" -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER "${launcher}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${launcher}")
  endif()
endif()

# orvane_use_pch(<dir>): every static library and executable of C++ alone under <dir> that is built
# on Qt or on the tree's libraries reuses it (the stand-ins' own programs are built without Qt).
function(orvane_use_pch dir)
  if(NOT ORVANE_PCH)
    return()
  endif()
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    if(target STREQUAL "orvane_pch" OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR NOT sources)
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    list(FILTER libs INCLUDE REGEX "^(Qt5::|orvane_)")
    if(NOT sources AND libs)
      target_precompile_headers(${target} REUSE_FROM orvane_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    orvane_use_pch("${sub}")
  endforeach()
endfunction()
