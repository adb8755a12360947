include(GoogleTest)
find_package(GTest REQUIRED)

# Tests that need a real X server run each on a server of its own, started by
# tests/support/OwnXvfb.sh (xvfb-run's arguments): Xvfb chooses the display itself, so
# tests running side by side never meet on one. Without Xvfb they are left out.
find_program(MARLEVIO_XVFB Xvfb)
if(MARLEVIO_XVFB)
  set(XVFB_RUN ${PROJECT_SOURCE_DIR}/tests/support/OwnXvfb.sh)
else()
  set(XVFB_RUN "")
endif()

# marlevio_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One gtest executable per library. The shared main (tests/support/TestMain.cpp) gives
# every test process its own HOME, XDG folders and runtime folder, pins TZ and LANG and
# defaults the Qt platform to offscreen, so discovery at build time works without a display.
function(marlevio_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE marlevio_test_support ${T_LIBS}
    GTest::gtest GTest::gmock Qt6::Test Qt6::Widgets)
  target_compile_definitions(${name} PRIVATE
    MARLEVIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MARLEVIO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# marlevio_add_xvfb_test(<test name> TARGET <executable> SOURCES <files...> LIBS <targets...>
#                        [FILTER <gtest filter>] [WRAPPER <script>] [NEEDS <programs...>]
#                        [TIMEOUT <seconds>])
# A gtest executable that needs a real X server: ctest runs it as one test under
# an X server of its own with the xcb platform (skipped where Xvfb or a program it NEEDS is missing);
# FILTER runs only some of its tests, WRAPPER runs it through a script (a window manager
# first, ...). More entries of the same executable: marlevio_add_xvfb_run.
function(marlevio_add_xvfb_test name)
  cmake_parse_arguments(T "" "TARGET;FILTER;WRAPPER;TIMEOUT" "SOURCES;LIBS;NEEDS" ${ARGN})
  add_executable(${T_TARGET} ${T_SOURCES})
  target_link_libraries(${T_TARGET} PRIVATE marlevio_test_support ${T_LIBS}
    GTest::gtest Qt6::Test Qt6::Widgets)
  target_compile_definitions(${T_TARGET} PRIVATE
    MARLEVIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MARLEVIO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(run ${name} TARGET ${T_TARGET})
  foreach(key FILTER WRAPPER TIMEOUT)
    if(T_${key})
      list(APPEND run ${key} ${T_${key}})
    endif()
  endforeach()
  if(T_NEEDS)
    list(APPEND run NEEDS ${T_NEEDS})
  endif()
  marlevio_add_xvfb_run(${run})
endfunction()

# marlevio_add_xvfb_run(<test name> TARGET <executable> [FILTER <gtest filter>]
#                       [WRAPPER <script>] [NEEDS <programs...>] [TIMEOUT <seconds>])
# One ctest entry of an executable made by marlevio_add_xvfb_test (default timeout 120 s).
function(marlevio_add_xvfb_run name)
  cmake_parse_arguments(T "" "TARGET;FILTER;WRAPPER;TIMEOUT" "NEEDS" ${ARGN})
  if(NOT XVFB_RUN)
    return()
  endif()
  foreach(program ${T_NEEDS})
    find_program(XVFB_NEEDS_${program} ${program})
    if(NOT XVFB_NEEDS_${program})
      return()
    endif()
  endforeach()
  set(command ${XVFB_RUN} -a -s "-screen 0 1280x800x24" ${T_WRAPPER} $<TARGET_FILE:${T_TARGET}>)
  if(T_FILTER)
    list(APPEND command --gtest_filter=${T_FILTER})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT ${T_TIMEOUT})
endfunction()

# marlevio_add_shared_mime_run(<test name> TARGET <executable> FILTER <gtest filter>)
# One more ctest entry of a test executable whose MIME database is shared-mime-info's own
# package alone (a folder in the build that links only that package, as XDG_DATA_DIRS),
# for the tests that expect the names of file types (tests/support/SharedMimeInfo.h): the
# packages of other desktop programs installed on the machine cannot rename a type there.
# Left out where shared-mime-info is not installed.
function(marlevio_add_shared_mime_run name)
  cmake_parse_arguments(T "" "TARGET;FILTER" "" ${ARGN})
  set(package /usr/share/mime/packages/freedesktop.org.xml)
  if(NOT EXISTS ${package})
    return()
  endif()
  set(data ${PROJECT_BINARY_DIR}/shared-mime-info)
  if(NOT EXISTS ${data}/mime/packages/freedesktop.org.xml)
    file(MAKE_DIRECTORY ${data}/mime/packages)
    file(CREATE_LINK ${package} ${data}/mime/packages/freedesktop.org.xml SYMBOLIC)
  endif()
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${T_TARGET}> --gtest_filter=${T_FILTER})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_DATA_DIRS=${data};MARLEVIO_SHARED_MIME_ONLY=1" TIMEOUT 300)
endfunction()
