include(GoogleTest)
find_package(GTest REQUIRED)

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

# marlevio_add_xvfb_test(<test name> TARGET <executable> SOURCES <files...> LIBS <targets...>)
# A gtest executable that needs a real X server: ctest runs it as one test under
# xvfb-run with the xcb platform (skipped where xvfb-run is missing).
function(marlevio_add_xvfb_test name)
  cmake_parse_arguments(T "" "TARGET" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_TARGET} ${T_SOURCES})
  target_link_libraries(${T_TARGET} PRIVATE marlevio_test_support ${T_LIBS}
    GTest::gtest Qt6::Test Qt6::Widgets)
  target_compile_definitions(${T_TARGET} PRIVATE
    MARLEVIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MARLEVIO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME ${name}
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${T_TARGET}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 120)
  endif()
endfunction()
