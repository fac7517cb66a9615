# The native test suite runs the programs of the windows preset's build, and
# the quillet scenarios, under Wine, all in this build's one Wine prefix. Tests
# that do so are marked with dravel_wine_tests(): they require the fixture
# `wine_prefix`, which makes the prefix once (cmake/prepare_wine_prefix.sh),
# and run with DRAVEL_WINE_ENVIRONMENT. DRAVEL_WINE_FOUND tells whether Wine is
# there at all; DRAVEL_XVFB_RUN, when found, gives the scenarios a display.

find_program(DRAVEL_WINE NAMES wine)
find_program(DRAVEL_WINESERVER NAMES wineserver wineserver64 PATHS /usr/lib/wine)
find_program(DRAVEL_TIMEOUT NAMES timeout)
find_program(DRAVEL_XVFB_RUN NAMES xvfb-run)

set(DRAVEL_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(DRAVEL_WINE_ENVIRONMENT "WINEPREFIX=${DRAVEL_WINE_PREFIX}" "WINEDEBUG=-all"
    "DRAVEL_WINE=${DRAVEL_WINE}" "DRAVEL_WINESERVER=${DRAVEL_WINESERVER}")

if(DRAVEL_WINE AND DRAVEL_WINESERVER AND DRAVEL_TIMEOUT)
  set(DRAVEL_WINE_FOUND TRUE)
  set(prepare_environment ${DRAVEL_WINE_ENVIRONMENT})
  if(DRAVEL_XVFB_RUN)
    list(APPEND prepare_environment "DRAVEL_XVFB_RUN=${DRAVEL_XVFB_RUN}")
  endif()
  # A fresh prefix takes 10 to 20 s; later runs reuse it.
  add_test(NAME wine_prefix COMMAND ${CMAKE_CURRENT_LIST_DIR}/prepare_wine_prefix.sh)
  set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP wine_prefix RESOURCE_LOCK wine_prefix TIMEOUT 300
    ENVIRONMENT "${prepare_environment}")
else()
  set(DRAVEL_WINE_FOUND FALSE)
endif()

# The tests of one prefix take it in turns: a scenario ends by stopping every
# process of the prefix (a hung program included), and sets the prefix's
# pixels per inch for its own run.
function(dravel_wine_tests)
  set_tests_properties(${ARGN} PROPERTIES
    FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK wine_prefix
    ENVIRONMENT "${DRAVEL_WINE_ENVIRONMENT}")
endfunction()
