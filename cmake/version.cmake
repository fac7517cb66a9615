# The project's version, in one place: a header for the programs that print it
# (target dravel_version) and, on Windows, the version resource of each binary.

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/dravel_version.h @ONLY)
add_library(dravel_version INTERFACE)
target_include_directories(dravel_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# dravel_version_resource(<target> <description> <file name> [<product name>]):
# stamps the version into the target's Windows version resource (Explorer's
# Details tab). The product name is "dravel" unless given.
function(dravel_version_resource target description file_name)
  set(version_product dravel)
  if(ARGC GREATER 3)
    set(version_product "${ARGV3}")
  endif()
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(version_file_type VFT_DLL)
  else()
    set(version_file_type VFT_APP)
  endif()
  set(version_description "${description}")
  set(version_file_name "${file_name}")
  get_filename_component(version_internal_name ${file_name} NAME_WE)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()
