# Fails when BINARY depends on Qt Widgets or Qt Gui, directly or through another library.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${BINARY} RESOLVED_DEPENDENCIES_VAR libraries
     UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(library IN LISTS libraries unresolved)
  if(library MATCHES "libQt6(Widgets|Gui)")
    message(FATAL_ERROR "${BINARY} depends on ${library}")
  endif()
endforeach()
message(STATUS "${BINARY}: no Qt Widgets, no Qt Gui")
