# The native test suite runs the programs of the windows preset's build under
# Wine. Tests that do so require the fixture `wine_prefix`, which creates this
# build's own Wine prefix once, and run with DRAVEL_WINE_ENVIRONMENT.
# DRAVEL_WINE_FOUND tells whether Wine is there at all.

find_program(DRAVEL_WINE NAMES wine)
find_program(DRAVEL_WINEBOOT NAMES wineboot)
find_program(DRAVEL_TIMEOUT NAMES timeout)

set(DRAVEL_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(DRAVEL_WINE_ENVIRONMENT "WINEPREFIX=${DRAVEL_WINE_PREFIX}" "WINEDEBUG=-all")

if(DRAVEL_WINE AND DRAVEL_WINEBOOT AND DRAVEL_TIMEOUT)
  set(DRAVEL_WINE_FOUND TRUE)
  # A fresh prefix takes 10 to 20 s; later runs reuse it.
  add_test(NAME wine_prefix
           COMMAND sh -c "test -f \"$WINEPREFIX/system.reg\" || '${DRAVEL_TIMEOUT}' 300 '${DRAVEL_WINEBOOT}' -i")
  set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP wine_prefix
    ENVIRONMENT "${DRAVEL_WINE_ENVIRONMENT}")
else()
  set(DRAVEL_WINE_FOUND FALSE)
endif()
