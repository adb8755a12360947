# The installation of both programs, as a Linux desktop program is installed:
#   bin/Marlevio, bin/Chimewell               the programs
#   lib/marlevio/                             their modules (map, sounds; cmake/MarlevioModule.cmake)
#   share/marlevio/help/<program>/            their help pages (found from the program's place)
#   share/applications/, share/metainfo/      a desktop entry and AppStream metadata for each
#   share/icons/hicolor/<size>/apps/          their icons, as SVG and rendered PNG sizes
# and the Debian package of that installation (cpack -G DEB), with its dependencies named.
include(GNUInstallDirs)

set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
set(_icons ${PROJECT_BINARY_DIR}/icons)

add_executable(marlevio_iconrender ${_desktop}/RenderIcons.cpp)
target_link_libraries(marlevio_iconrender PRIVATE Qt6::Gui Qt6::Svg)

set(_icon_stamps)
foreach(app organizer chimewell)
  set(_stamp ${_icons}/${app}.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND marlevio_iconrender ${_desktop}/org.marlevio.${app}.svg ${_icons} org.marlevio.${app}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS marlevio_iconrender ${_desktop}/org.marlevio.${app}.svg
    COMMENT "Icons of org.marlevio.${app}"
    VERBATIM)
  list(APPEND _icon_stamps ${_stamp})
endforeach()
add_custom_target(marlevio_icons ALL DEPENDS ${_icon_stamps})
# Whatever builds the programs (scripts/run builds only those) leaves a whole installation.
add_dependencies(Marlevio marlevio_icons)

install(TARGETS Marlevio Chimewell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY $<TARGET_FILE_DIR:Marlevio>/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/marlevio/help/Marlevio)
install(DIRECTORY $<TARGET_FILE_DIR:Chimewell>/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/marlevio/help/Chimewell)
foreach(app organizer chimewell)
  install(FILES ${_desktop}/org.marlevio.${app}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_desktop}/org.marlevio.${app}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${_desktop}/org.marlevio.${app}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()
install(DIRECTORY ${_icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor FILES_MATCHING PATTERN "*.png")

# The Debian package: dpkg-shlibdeps names the libraries the programs and modules link;
# the libraries opened at their first use (LateLibrary.h), the Qt plug-ins, the sound
# backend and the fonts are named by hand, since no linked library leads to them.
set(CPACK_PACKAGE_NAME marlevio)
set(CPACK_PACKAGE_VENDOR "Marlevio")
set(CPACK_PACKAGE_CONTACT "Marlevio <marlevio@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German-language organizer for one person or a small office")
set(CPACK_PACKAGE_DESCRIPTION "Marlevio Organizer keeps appointments (week planner, month pages, today's list), contacts with photos and contact log, tasks, groups, a pin board and a documents area; letters, printing, scanning, e-mail, exports and backups. Chimewell reminds of the appointments from the notification area.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package carries no debug information (the build keeps it).
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6svg6, qt6-image-formats-plugins, qt6-translations-l10n, libcurl4, libsane1, libsecret-1-0, libzip4, libxlsxwriter4, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-wine, fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, sane-utils")
include(CPack)
