# Writes one HTML page per line of topics.txt, and an index, into OUT_DIR.
# cmake -DTOPICS=<topics.txt> -DOUT_DIR=<dir> -P MakeHelp.cmake
# Semicolons in a text would split CMake lists: they travel under a stand-in.
file(READ "${TOPICS}" content)
string(REPLACE ";" "@SEMICOLON@" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
file(MAKE_DIRECTORY "${OUT_DIR}")
set(style "body{font-family:Tahoma,'DejaVu Sans',sans-serif;font-size:10pt;margin:0;background:#EDEDED;color:#222}h1{margin:0;padding:10px 16px;font-size:14pt;color:#E0ECF3;background:linear-gradient(to left,#DCEAFF,#1F3F73 70%)}main{margin:16px;padding:12px 16px;background:#fff;border:1px solid #B1D3FF;max-width:46em}a{color:#2C7A59}footer{margin:0 16px;color:#4B5E7C;font-size:8pt}")
set(index_items "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\\|([^|]+)\\|(.+)$")
    message(FATAL_ERROR "help topic line not understood: ${line}")
  endif()
  set(context "${CMAKE_MATCH_1}")
  set(title "${CMAKE_MATCH_2}")
  string(REPLACE "@SEMICOLON@" ";" text "${CMAKE_MATCH_3}")
  file(WRITE "${OUT_DIR}/${context}.html.tmp"
"<!DOCTYPE html>
<html lang=\"de\"><head><meta charset=\"utf-8\"><title>${title} - Marlevio Organizer</title>
<style>${style}</style></head>
<body><h1>${title}</h1>
<main><p>${text}</p></main>
<footer><a href=\"index.html\">Inhalt</a> &middot; Marlevio Organizer, Hilfe ${context}</footer>
</body></html>
")
  file(RENAME "${OUT_DIR}/${context}.html.tmp" "${OUT_DIR}/${context}.html")
  string(APPEND index_items "<li><a href=\"${context}.html\">${title}</a></li>\n")
endforeach()
file(WRITE "${OUT_DIR}/index.html.tmp"
"<!DOCTYPE html>
<html lang=\"de\"><head><meta charset=\"utf-8\"><title>Hilfe - Marlevio Organizer</title>
<style>${style}</style></head>
<body><h1>Marlevio Organizer: Hilfe</h1>
<main><ul>
${index_items}</ul></main>
</body></html>
")
file(RENAME "${OUT_DIR}/index.html.tmp" "${OUT_DIR}/index.html")
