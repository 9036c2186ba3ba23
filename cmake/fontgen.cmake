# The built-in font: the generator (tools/fontgen, FreeType), the committed
# packed data embedded into ordline_lib, and a test that regenerating the data
# reproduces the committed file byte for byte.
set(ORDLINE_FONT_RLE ${CMAKE_SOURCE_DIR}/data/builtin_font.rle)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/text/font_data.cpp PROPERTIES
  COMPILE_DEFINITIONS "ORDLINE_FONT_RLE_PATH=\"${ORDLINE_FONT_RLE}\""
  OBJECT_DEPENDS ${ORDLINE_FONT_RLE})

find_package(Freetype QUIET)
if(FREETYPE_FOUND AND NOT ORDLINE_FUZZ)
  add_executable(fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
  target_link_libraries(fontgen PRIVATE Freetype::Freetype)
  add_test(NAME fontgen_reproduces COMMAND fontgen --check ${ORDLINE_FONT_RLE})
  # 77: the typeface is not installed, so there is nothing to compare against.
  set_tests_properties(fontgen_reproduces PROPERTIES LABELS text SKIP_RETURN_CODE 77)
endif()
