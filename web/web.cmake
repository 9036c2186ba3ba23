# The browser build (emcmake cmake): the viewer as ordline.js + ordline.wasm
# beside web/index.html in site/, the three files a static server needs (and
# preview.png, the picture of a shared link); and
# ordline-calc for node, for comparing the engine's speed with the native one.
# The engine, plotter, text and app sources are the desktop's; the platform
# layer is the browser back end (platform/web_*.cpp) in place of SDL's.
set(ORDLINE_WEB_SITE ${CMAKE_BINARY_DIR}/site)

file(GLOB_RECURSE ORDLINE_WEB_ALL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
# The built-in font's packed data, as on the desktop; wasm has no .incbin, so
# the bytes are written out as an array in the build folder.
set(ORDLINE_WEB_FONT ${CMAKE_SOURCE_DIR}/data/builtin_font.rle)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORDLINE_WEB_FONT})
file(READ ${ORDLINE_WEB_FONT} font_hex HEX)
file(SIZE ${ORDLINE_WEB_FONT} font_size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," font_bytes "${font_hex}")
file(WRITE ${CMAKE_BINARY_DIR}/font_data_web.cpp
  "// Written by web/web.cmake from data/builtin_font.rle.\n#include \"text/font.h\"\n"
  "extern \"C\" alignas(16) const unsigned char builtin_font_rle[${font_size}] = {${font_bytes}};\n"
  "extern \"C\" const uint32_t builtin_font_rle_size = ${font_size};\n")
list(FILTER ORDLINE_WEB_ALL EXCLUDE REGEX ".*/src/text/font_data\\.cpp$")
list(APPEND ORDLINE_WEB_ALL ${CMAKE_BINARY_DIR}/font_data_web.cpp)

set(ORDLINE_WEB_ENGINE ${ORDLINE_WEB_ALL})
list(FILTER ORDLINE_WEB_ENGINE INCLUDE REGEX ".*/src/(core|diag|longreal|ordinal|calc)/.*|.*/src/text/(markup_text|text_state)\\.cpp$")
list(FILTER ORDLINE_WEB_ENGINE EXCLUDE REGEX ".*/calc_main\\.cpp$")
set(ORDLINE_WEB_VIEWER ${ORDLINE_WEB_ALL})
# The desktop's entry, its SDL back end and its offscreen pictures (libpng,
# files) stay out; the page downloads its pictures instead.
list(FILTER ORDLINE_WEB_VIEWER EXCLUDE REGEX
     ".*/src/(calc/calc_main|app/main|app/export|platform/desktop_sdl|platform/offscreen)\\.cpp$")

add_compile_options(-Wall -Wextra)
if(ORDLINE_WERROR)
  add_compile_options(-Werror)
endif()

# The deepest ordinals recurse once per level of nesting: the desktop runs the
# frames on a 1 GiB thread stack; here the main stack itself is made large.
set(ORDLINE_WEB_MEMORY
    -sTOTAL_STACK=67108864 -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=1)

add_executable(ordline ${ORDLINE_WEB_VIEWER})
# platform/web first: its SDL.h and GL/glx.h stand in for the desktop's.
target_include_directories(ordline BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/web ${CMAKE_SOURCE_DIR}/src)
target_link_options(ordline PRIVATE ${ORDLINE_WEB_MEMORY}
    -sLEGACY_GL_EMULATION=1 -sGL_UNSAFE_OPTS=0 -sENVIRONMENT=web
    "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','stringToUTF8','lengthBytesUTF8']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_web_paste','_web_open_link','_web_link_too_deep','_web_zoom','_web_key','_web_action','_web_travelling','_web_deferred']")
set_target_properties(ordline PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${ORDLINE_WEB_SITE})
add_custom_command(OUTPUT ${ORDLINE_WEB_SITE}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${ORDLINE_WEB_SITE}/index.html
    DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html)
# The picture a shared link shows (og:image): the README's, drawn by ordline --png.
add_custom_command(OUTPUT ${ORDLINE_WEB_SITE}/preview.png
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/bachmann-howard.png ${ORDLINE_WEB_SITE}/preview.png
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/bachmann-howard.png)
add_custom_target(ordline-page DEPENDS ${ORDLINE_WEB_SITE}/index.html ${ORDLINE_WEB_SITE}/preview.png)
add_dependencies(ordline ordline-page)

add_executable(ordline-calc-node ${ORDLINE_WEB_ENGINE} ${CMAKE_SOURCE_DIR}/src/calc/calc_main.cpp)
target_include_directories(ordline-calc-node PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_options(ordline-calc-node PRIVATE ${ORDLINE_WEB_MEMORY} -sENVIRONMENT=node -sNODERAWFS=1)
set_target_properties(ordline-calc-node PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
