# marlevio_core: the organizer's widget part (main window, its dialogs, picture routines)
# and the program Marlevio. Included from core/CMakeLists.txt after marlevio_base.
add_library(marlevio_core STATIC
  ContactCardUnit.cpp
  ContactCardUnit.h
  GraphUnit.cpp
  GraphUnit.h
  InfoUnit.cpp
  InfoUnit.h
  MarlevioAufgaben.cpp
  MarlevioCommands.cpp
  MarlevioCommands.h
  MarlevioDokumente.cpp
  MarlevioKontakte.cpp
  MarlevioMenus.cpp
  MarlevioTermine.cpp
  MarlevioUnit.cpp
  MarlevioUnit.h
  PassUnit.cpp
  PassUnit.h
  ProgressUnit.cpp
  ProgressUnit.h
  SetPassUnit.cpp
  SetPassUnit.h
)
target_include_directories(marlevio_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(marlevio_core PUBLIC
  marlevio_base
  marlevio_calendar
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

# The program. scripts/run starts <build>/core/Marlevio.
add_executable(Marlevio main.cpp)
target_link_libraries(Marlevio PRIVATE marlevio_core)
set_target_properties(Marlevio PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# The help pages beside the program, one per context number, made from one table.
set(MARLEVIO_HELP_DIR ${CMAKE_CURRENT_BINARY_DIR}/help)
add_custom_command(
  OUTPUT ${MARLEVIO_HELP_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DTOPICS=${PROJECT_SOURCE_DIR}/resources/help/topics.txt
          -DOUT_DIR=${MARLEVIO_HELP_DIR} -P ${PROJECT_SOURCE_DIR}/resources/help/MakeHelp.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/help/topics.txt ${PROJECT_SOURCE_DIR}/resources/help/MakeHelp.cmake
  COMMENT "Help pages"
  VERBATIM
)
add_custom_target(marlevio_help DEPENDS ${MARLEVIO_HELP_DIR}/index.html)
add_dependencies(Marlevio marlevio_help)
