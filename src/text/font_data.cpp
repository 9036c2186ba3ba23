// The packed built-in font, pulled into the library from data/builtin_font.rle
// (written by tools/fontgen). The path comes from cmake/fontgen.cmake.
#include "text/font.h"

#ifndef ORDLINE_FONT_RLE_PATH
#error "ORDLINE_FONT_RLE_PATH must name data/builtin_font.rle (set by cmake/fontgen.cmake)"
#endif

asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".globl builtin_font_rle\n"
    ".type builtin_font_rle, @object\n"
    "builtin_font_rle:\n"
    ".incbin \"" ORDLINE_FONT_RLE_PATH "\"\n"
    ".Lbuiltin_font_rle_end:\n"
    ".size builtin_font_rle, .Lbuiltin_font_rle_end - builtin_font_rle\n"
    ".balign 4\n"
    ".globl builtin_font_rle_size\n"
    ".type builtin_font_rle_size, @object\n"
    "builtin_font_rle_size:\n"
    ".long .Lbuiltin_font_rle_end - builtin_font_rle\n"
    ".size builtin_font_rle_size, 4\n"
    ".popsection\n");
