# marlevio_add_help(<program target> <page folder> <program name>)
# The help pages of a program: the fragments of <page folder> become whole pages in the
# folder "help" beside the program, at every build of the program (marlevio_helpgen
# writes only pages that changed and removes pages whose fragment is gone). A fragment
# that breaks the page form, or a link that leads nowhere, stops the build with the reason.
function(marlevio_add_help program pages name)
  file(GLOB _pages CONFIGURE_DEPENDS ${pages}/*.html)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${program}_help.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND marlevio_helpgen ${name} ${pages} $<TARGET_FILE_DIR:${program}>/help
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS marlevio_helpgen ${_pages}
    COMMENT "Help pages of ${name}"
    VERBATIM)
  add_custom_target(${program}_help DEPENDS ${_stamp})
  add_dependencies(${program} ${program}_help)
endfunction()
