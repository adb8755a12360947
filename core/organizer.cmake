# marlevio_core: the organizer's widget part (main window, its dialogs, picture routines)
# and the program Marlevio. Included from core/CMakeLists.txt after marlevio_base.
add_library(marlevio_core STATIC
  ContactCardUnit.cpp
  ContactCardUnit.h
  GraphUnit.cpp
  GraphUnit.h
  MarlevioCommands.cpp
  MarlevioCommands.h
  PassUnit.cpp
  PassUnit.h
  SetPassUnit.cpp
  SetPassUnit.h
)
target_include_directories(marlevio_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(marlevio_core PUBLIC
  marlevio_base
  marlevio_controls
  Qt6::Gui
  Qt6::Widgets
)
# The program's own artwork, drawn by resources/marlevio/RenderArt.cpp, reached as
# ":/res/<NAME>": every file is named after its resource (MB32_TERM_NEW.png -> MB32_TERM_NEW).
file(GLOB MARLEVIO_ARTWORK CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/resources/marlevio/*.bmp
  ${PROJECT_SOURCE_DIR}/resources/marlevio/*.jpg
  ${PROJECT_SOURCE_DIR}/resources/marlevio/*.png
)
foreach(file IN LISTS MARLEVIO_ARTWORK)
  get_filename_component(name ${file} NAME_WE)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_add_resources(marlevio_core "marlevio_artwork"
  PREFIX "/res"
  FILES ${MARLEVIO_ARTWORK}
)

# The artwork generator; run by hand when a picture changes (see RenderArt.cpp).
add_executable(marlevio_artgen EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/resources/marlevio/RenderArt.cpp)
target_link_libraries(marlevio_artgen PRIVATE Qt6::Gui)
