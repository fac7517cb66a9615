# The Windows release: `cmake --build --preset windows --target package` (or
# cpack in build/windows) makes dravel-<version>-win64.zip with the four
# binaries, the operators' README.txt and the third-party notices.

install(PROGRAMS
    $<TARGET_FILE:dravel>
    $<TARGET_FILE:dravel-tool>
    $<TARGET_FILE:sontrak-view>
    $<TARGET_FILE:quillet>
  DESTINATION .)

# Windows line ends, so that every editor shows the texts as written; the
# byte-order mark at the start of each text keeps old Notepad on UTF-8.
set(release_texts ${PROJECT_BINARY_DIR}/release)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${release_texts}/README.txt
               @ONLY NEWLINE_STYLE WIN32)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY-NOTICES.txt ${release_texts}/THIRD-PARTY-NOTICES.txt
               @ONLY NEWLINE_STYLE WIN32)
install(FILES ${release_texts}/README.txt ${release_texts}/THIRD-PARTY-NOTICES.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dravel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME dravel-${PROJECT_VERSION}-win64)
# The archive unpacks into one folder of the same name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
