# The project's version, in one place: a header for the programs that print it
# (target dravel_version) and, on Windows, the version resource of each binary.

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/dravel_version.h @ONLY)
add_library(dravel_version INTERFACE)
target_include_directories(dravel_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# dravel_version_resource(<target> <description> <file name>
#                         [PRODUCT <name>] [INTERNAL_NAME <name>] [FOUR_PART_TEXTS])
# stamps the version into the target's Windows version resource (Explorer's
# Details tab). The product name is "dravel" and the internal name the file
# name without its extension unless given. The version texts are the
# project's version as the programs print it; FOUR_PART_TEXTS writes them in
# the four parts of the numeric version instead, as the host application
# expects of the extension it loads.
function(dravel_version_resource target description file_name)
  cmake_parse_arguments(PARSE_ARGV 3 arg "FOUR_PART_TEXTS" "PRODUCT;INTERNAL_NAME" "")
  if(NOT WIN32)
    return()
  endif()
  set(version_product dravel)
  if(arg_PRODUCT)
    set(version_product "${arg_PRODUCT}")
  endif()
  get_filename_component(version_internal_name ${file_name} NAME_WE)
  if(arg_INTERNAL_NAME)
    set(version_internal_name "${arg_INTERNAL_NAME}")
  endif()
  set(version_text "${PROJECT_VERSION}")
  if(arg_FOUR_PART_TEXTS)
    set(version_text "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(version_file_type VFT_DLL)
  else()
    set(version_file_type VFT_APP)
  endif()
  set(version_description "${description}")
  set(version_file_name "${file_name}")
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()

