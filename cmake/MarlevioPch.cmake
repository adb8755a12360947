# Precompiled Qt headers for every library and executable of the tree (MARLEVIO_PCH, on
# by default): the Qt headers are most of what each of our sources compiles. A target that
# links widgets (directly or through one of our widget libraries) gets the widget headers,
# the others the core and gui ones. Turn it off for ccache builds.
#
# With gcc the whole tree shares two precompiled headers, made once by two empty
# libraries, instead of one per target: the tree has some fifty targets, many of them
# a single source (benchmarks, fuzz targets), and under the sanitizers each header took
# half a minute, as long as several sources, so per-target headers cost more than they
# saved on a small machine. gcc takes a shared header as long as the flags that shape it
# agree, and they do: the tree sets its options globally. -Winvalid-pch says so when not.
# clang refuses a header made with other sanitizer options, which the fuzz build gives
# some libraries: there each target with several sources makes its own.
set(MARLEVIO_PCH_CORE <QtCore> <QtGui>)
set(MARLEVIO_PCH_WIDGETS <QtCore> <QtGui> <QtWidgets>)

function(marlevio_links_widgets target out)
  get_target_property(libs ${target} LINK_LIBRARIES)
  set(result OFF)
  if(libs)
    foreach(lib IN LISTS libs)
      if(lib STREQUAL "Qt6::Widgets" OR lib MATCHES "^marlevio_.*_ui$" OR lib MATCHES "^marlevio_(controls|common|organizer|test_support)$")
        set(result ON)
      endif()
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(MARLEVIO_PCH_SHARED OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(MARLEVIO_PCH_SHARED ON)
  file(WRITE ${CMAKE_BINARY_DIR}/pch/empty.cpp "// The shared precompiled headers are made for this empty source.\n")
  add_library(marlevio_pch_core STATIC ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  target_link_libraries(marlevio_pch_core PRIVATE Qt6::Core Qt6::Gui)
  target_precompile_headers(marlevio_pch_core PRIVATE ${MARLEVIO_PCH_CORE})
  add_library(marlevio_pch_widgets STATIC ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  target_link_libraries(marlevio_pch_widgets PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(marlevio_pch_widgets PRIVATE ${MARLEVIO_PCH_WIDGETS})
endif()

function(marlevio_precompile_dir dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    if(t MATCHES "^marlevio_pch_")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(imported OR NOT (type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE"))
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    # A target that uses less of Qt than the core header (Qt Core and D-Bus only, say) says
    # so with DISABLE_PRECOMPILE_HEADERS: the shared header would include QtGui it lacks.
    get_target_property(no_pch ${t} DISABLE_PRECOMPILE_HEADERS)
    if(no_pch)
      continue()
    endif()
    marlevio_links_widgets(${t} widgets)
    # The moc output of a target is one source of its own, and in most targets it is empty
    # (no Q_OBJECT). Loading the widget header took several seconds even for an empty
    # source under the sanitizers, in some fifty targets; parsing the Qt headers in the few
    # real ones costs less.
    get_target_property(bindir ${t} BINARY_DIR)
    set_source_files_properties(${bindir}/${t}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(MARLEVIO_PCH_SHARED)
      target_compile_options(${t} PRIVATE -Winvalid-pch)
      if(widgets)
        target_precompile_headers(${t} REUSE_FROM marlevio_pch_widgets)
      else()
        target_precompile_headers(${t} REUSE_FROM marlevio_pch_core)
      endif()
    else()
      list(LENGTH sources count)
      if(count LESS 3)
        continue()
      endif()
      if(widgets)
        target_precompile_headers(${t} PRIVATE ${MARLEVIO_PCH_WIDGETS})
      else()
        target_precompile_headers(${t} PRIVATE ${MARLEVIO_PCH_CORE})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    marlevio_precompile_dir(${sub})
  endforeach()
endfunction()
