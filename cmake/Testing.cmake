# ym_add_test(NAME name SOURCES ... LIBS ... [GUI])
# Builds one GoogleTest program and registers it with ctest under Qt's offscreen platform.
# The program's main (tests/support) creates a QApplication (GUI) or QCoreApplication.
# Sanitized builds (scripts/sanitize.sh) run slower and multiply every time limit by
# YM_TEST_TIMEOUT_FACTOR.
set(YM_TEST_TIMEOUT_FACTOR 1 CACHE STRING "Factor on every test's time limit")
function(ym_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE ym_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE ym_test_main)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${YM_TEST_TIMEOUT_FACTOR}")
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;YM_TEST_OUTPUT_DIR=${CMAKE_BINARY_DIR}/test-output;${T_ENV}")
endfunction()
