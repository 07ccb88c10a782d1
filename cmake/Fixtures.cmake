# Test data from npm (scripts/fixtures.sh), installed into the build folder when configuring;
# each is empty when npm (or node) is missing or the install failed (the tests that read it then
# skip, saying why):
#   YM_MVT_FIXTURES_DIR  the Mapbox Vector Tile fixture suite's folder
#   YM_VERSATILES_STYLE  the VersaTiles "colorful" street style, made by its own npm package
function(ym_npm_fixture set variable what)
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fixtures.sh ${CMAKE_BINARY_DIR}/npm ${set}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0)
    set(${variable} ${result} PARENT_SCOPE)
  else()
    set(${variable} "" PARENT_SCOPE)
    message(STATUS "${what} unavailable: their tests will be skipped")
  endif()
endfunction()

ym_npm_fixture(mvt YM_MVT_FIXTURES_DIR "Mapbox Vector Tile fixtures")
ym_npm_fixture(versatiles YM_VERSATILES_STYLE "The VersaTiles style")
