# Every C++ unit of the tree parses the Qt core headers, and under the sanitizers parsing is about
# half of a unit's compile time: they are parsed once, into a precompiled header that the libraries
# and executables reuse. A unit for which GCC finds the header unusable parses the headers as
# before, so the precompiled header only ever saves time.
option(ORVANE_PCH "Parse the Qt core headers once for the whole tree" ON)

if(ORVANE_PCH)
  add_library(orvane_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
  target_link_libraries(orvane_pch PRIVATE Qt5::Core)
  target_precompile_headers(orvane_pch PRIVATE <QtCore/QtCore>)
  set_target_properties(orvane_pch PROPERTIES AUTOMOC OFF)   # nothing to moc: only its header counts
  if(CCACHE_PROGRAM)
    # ccache caches a unit built on a precompiled header only when told its defines and times
    # may be left out of the hash (the header's own hash stands for them).
    set(launcher "${CMAKE_COMMAND}" -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER "${launcher}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${launcher}")
  endif()
  # The tests' units parse Qt's test headers as well (about two seconds a unit): theirs holds those
  # too. The test headers look for Qt GUI, Network and Widgets: built with the modules every test
  # has through the test tools (GUI and Network), it fits each test but those on Qt Quick Test
  # (which brings Widgets), and those take the core header.
  add_library(orvane_test_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
  target_link_libraries(orvane_test_pch PRIVATE Qt5::Test Qt5::Gui Qt5::Network)
  target_precompile_headers(orvane_test_pch PRIVATE <QtCore/QtCore> <QtTest/QtTest>)
  set_target_properties(orvane_test_pch PROPERTIES AUTOMOC OFF)
endif()

# Whether the unit that AUTOMOC adds to `target` (the moc output of its headers) would be empty: no
# header of it declares a Q_OBJECT (the headers beside its sources, as AUTOMOC looks for them). An
# empty unit is built without the precompiled header, whose loading alone takes most of a second.
function(orvane_empty_moc_unit target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(empty TRUE)
  foreach(source ${sources})
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
    get_filename_component(stem "${path}" NAME_WLE)
    get_filename_component(folder "${path}" DIRECTORY)
    foreach(header "${folder}/${stem}.h" "${folder}/${stem}_p.h")
      if(EXISTS "${header}")
        file(STRINGS "${header}" declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
        if(declares)
          set(empty FALSE)
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} ${empty} PARENT_SCOPE)
endfunction()

# orvane_use_pch(<dir>): every static library, library of orvane_library() and executable of C++
# alone under <dir> that is built
# on Qt or on the tree's libraries reuses it (the stand-ins' own programs are built without Qt).
function(orvane_use_pch dir)
  if(NOT ORVANE_PCH)
    return()
  endif()
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    if(type STREQUAL "SHARED_LIBRARY")
      # the tree's own shared libraries, not the stand-in vendor libraries
      get_target_property(own ${target} ORVANE_LIBRARY)
      if(own)
        set(type STATIC_LIBRARY)
      endif()
    endif()
    if(target MATCHES "^orvane_(test_)?pch$" OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR NOT sources)
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    set(c_sources ${sources})
    list(FILTER c_sources INCLUDE REGEX "\\.c$")
    list(FILTER libs INCLUDE REGEX "^(Qt5::|orvane_)")
    if(c_sources OR NOT libs)
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE" AND "Qt5::Test" IN_LIST libs AND "orvane_testsupport" IN_LIST libs
       AND NOT "Qt5::QuickTest" IN_LIST libs)
      # a test (orvane_add_test), with Qt GUI and Network through the test tools
      target_precompile_headers(${target} REUSE_FROM orvane_test_pch)
      orvane_empty_moc_unit(${target} empty)
      if(empty)
        get_target_property(bin ${target} BINARY_DIR)
        set_source_files_properties("${bin}/${target}_autogen/mocs_compilation.cpp"
          TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    else()
      target_precompile_headers(${target} REUSE_FROM orvane_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    orvane_use_pch("${sub}")
  endforeach()
endfunction()
