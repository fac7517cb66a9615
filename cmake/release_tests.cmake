# What the release's binaries carry, read from the windows build's binaries
# themselves: their version records, as the host application and Explorer
# read them, and the libraries linked into them, each of which the
# third-party notices must name.

if(NOT DRAVEL_BUILD_TESTS OR CMAKE_CROSSCOMPILING OR DRAVEL_SANITIZE OR DRAVEL_TSAN)
  return()
endif()
if(NOT EXISTS ${DRAVEL_WINDOWS_BUILD_DIR}/extension/quillet.so)
  message(STATUS "No ${DRAVEL_WINDOWS_BUILD_DIR}/extension/quillet.so: the release binaries are not checked")
  return()
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME version_records
         COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/test_version_records.py
                 --build ${DRAVEL_WINDOWS_BUILD_DIR} --version ${PROJECT_VERSION})
add_test(NAME third_party_notices
         COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/test_third_party_notices.py
                 --build ${DRAVEL_WINDOWS_BUILD_DIR}
                 --notices ${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY-NOTICES.txt)
