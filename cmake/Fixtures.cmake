# Test data from npm (scripts/fixtures.sh), installed into the build folder when configuring:
# YM_MVT_FIXTURES_DIR is the Mapbox Vector Tile fixture suite's folder, or empty when npm is
# missing or the install failed (the tests that read it then skip, saying why).
execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fixtures.sh ${CMAKE_BINARY_DIR}/npm
  RESULT_VARIABLE ym_fixtures_status
  OUTPUT_VARIABLE ym_fixtures_folder
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(ym_fixtures_status EQUAL 0)
  set(YM_MVT_FIXTURES_DIR ${ym_fixtures_folder})
else()
  set(YM_MVT_FIXTURES_DIR "")
  message(STATUS "Mapbox Vector Tile fixtures unavailable: their tests will be skipped")
endif()
