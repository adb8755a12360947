include(GNUInstallDirs)

# marlevio_program_module(<module> <owner library> <PREFIX>)
# A module of our own that a library opens at its first use (the map's browser, the
# sounds): built before the owner, installed into <libdir>/marlevio, and named to the
# owner's sources as MARLEVIO_<PREFIX>_MODULE_NAME, MARLEVIO_<PREFIX>_BUILD_DIR (where the
# tests find it) and MARLEVIO_<PREFIX>_INSTALL_DIR (relative to the programs' folder).
function(marlevio_program_module module owner prefix)
  add_dependencies(${owner} ${module})
  file(RELATIVE_PATH install_dir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/marlevio)
  target_compile_definitions(${owner} PRIVATE
    MARLEVIO_${prefix}_MODULE_NAME="$<TARGET_FILE_NAME:${module}>"
    MARLEVIO_${prefix}_BUILD_DIR="$<TARGET_FILE_DIR:${module}>"
    MARLEVIO_${prefix}_INSTALL_DIR="${install_dir}")
  install(TARGETS ${module} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/marlevio)
endfunction()
