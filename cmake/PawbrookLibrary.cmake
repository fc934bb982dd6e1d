# One static library per source folder.
#
#   pb_folder_library(NAME [FOLDER dir] [EXTRA glob...] [ONLY regex] [EXCLUDE regex...] [DEPENDS target...])
#
# Compiles every .cpp under FOLDER (default src/NAME) plus the EXTRA globs, keeping only the
# files matching ONLY when given, minus the files matching an EXCLUDE regex, into the archive pb_NAME_archive, and defines pb_NAME for others to
# link. Components and scenario commands register themselves from static initialisers that
# nothing names, so pb_NAME links its archive whole: an executable, a test or a benchmark only
# links the folders it needs and every registration comes along. PB_FOLDER_LIBRARIES (a global
# property) lists them all, for the targets that take every folder (the game, the tests), so a
# new folder is one call here and nothing else.
function(pb_folder_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;ONLY" "EXTRA;EXCLUDE;DEPENDS")
  if(NOT arg_FOLDER)
    set(arg_FOLDER src/${name})
  endif()
  set(globs ${CMAKE_SOURCE_DIR}/${arg_FOLDER}/*.cpp)
  foreach(extra IN LISTS arg_EXTRA)
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${extra})
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  if(arg_ONLY)
    list(FILTER sources INCLUDE REGEX "${arg_ONLY}")
  endif()
  foreach(pattern IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "pb_folder_library(${name}): no sources under ${arg_FOLDER}")
  endif()

  add_library(pb_${name}_archive STATIC ${sources})
  target_include_directories(pb_${name}_archive PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(pb_${name}_archive PUBLIC ${arg_DEPENDS})
  add_library(pb_${name} INTERFACE)
  target_link_libraries(pb_${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pb_${name}_archive>")
  set_property(GLOBAL APPEND PROPERTY PB_FOLDER_LIBRARIES pb_${name})
endfunction()
