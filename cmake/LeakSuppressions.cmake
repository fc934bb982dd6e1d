# In sanitizer builds, compiles cmake/lsan-suppressions.txt into a source file that hands the list
# to the leak checker (its __lsan_default_suppressions hook), for the targets given:
#   pb_leak_suppressions(target...)
set(PB_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/cmake/lsan-suppressions.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PB_LSAN_SUPPRESSIONS})

function(pb_leak_suppressions)
  if(NOT PAWBROOK_SANITIZE)
    return()
  endif()
  set(out ${CMAKE_BINARY_DIR}/generated/LeakSuppressions.cpp)
  file(READ ${PB_LSAN_SUPPRESSIONS} PB_LSAN_TEXT)
  file(CONFIGURE OUTPUT ${out} CONTENT
"// Written by cmake/LeakSuppressions.cmake from cmake/lsan-suppressions.txt.
extern \"C\" const char* __lsan_default_suppressions() {
    return R\"supp(@PB_LSAN_TEXT@)supp\";
}
" @ONLY)
  foreach(target ${ARGN})
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()
