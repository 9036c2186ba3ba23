// Text markup: two in-place passes that turn a TeX-like source text into
// marked-up text (Greek names -> glyph escapes, ^/_ scripts -> size records).
// No state between calls (markup_scripts reuses its working buffers; one
// thread); markup_scripts reads font_line_height (text/text_state.h).
//
// Marked-up text: bytes ended by a 0 met at a record boundary. Every byte other
// than 0, 2 and 5 is a character (its glyph number is its unsigned value).
//   TEXT_GLYPH  record, 3 bytes: 2, glyph high byte, glyph low byte (0..511)
//   TEXT_FORMAT record, 6 bytes: 5, subcode, 4 operand bytes:
//     FORMAT_COLOUR 0: uint32 little-endian colour 0xRRGGBB
//     FORMAT_TAB    1: int32 little-endian pen x in pixels (absolute)
//     FORMAT_SIZE   2: uint16 LE size in 1/256 of the starting font size, then
//                      int16 LE offset in 1/256 of its line height, + = raised
//     any other subcode (or top bit set): skipped
// Payloads may hold 0 bytes, so ends and lengths are found by markup_length.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint8_t TEXT_GLYPH = 2;
constexpr uint8_t TEXT_FORMAT = 5;
constexpr uint8_t FORMAT_COLOUR = 0;
constexpr uint8_t FORMAT_TAB = 1;
constexpr uint8_t FORMAT_SIZE = 2;
constexpr size_t TEXT_GLYPH_BYTES = 3;
constexpr size_t TEXT_FORMAT_BYTES = 6;
// The ellipsis, the Windows-1252 byte of "…" (glyph 133), which cut texts draw
// for what they leave out.
constexpr uint8_t TEXT_ELLIPSIS = 0x85;
// Glyph number of the first Greek letter (alpha); uppercase letters are 24 on.
constexpr uint32_t GREEK_GLYPH_BASE = 256;

// Bytes the record or character at p occupies (3, 6 or 1).
inline size_t markup_step(const char* p) {
  uint8_t c = uint8_t(*p);
  return c == TEXT_GLYPH ? TEXT_GLYPH_BYTES : c == TEXT_FORMAT ? TEXT_FORMAT_BYTES : 1;
}
// Length of a marked-up text, up to (not counting) its terminating 0.
size_t markup_length(const char* text);

// Replaces Greek letter names (any case; "Omega" is the uppercase glyph) and the
// variant names varomega, varphi, vartheta, varzeta, vardelta by glyph records.
// Two-letter names grow the text by one byte; the buffer must have the room.
char* markup_greek(char* text);
// Copies the UTF-8 text[0..len) into out as marked-up text in which every
// Greek letter (U+0391..U+03A9, U+03B1..U+03C9 and the symbols U+03D5, U+03F5)
// is its glyph record; every other byte is copied as a character. Writes at
// most out_size - 1 bytes, never a record cut short, then a 0; returns the
// bytes written.
size_t markup_utf8_greek(const char* text, size_t len, char* out, size_t out_size);
// The plain source spelling of marked-up text[0..length): glyph records as
// their Greek names, each script as "^{...}" or "_{...}" (every script
// braced, as the ordinal texts write them), the ellipsis glyph (byte 133) as
// "...", other records dropped; a text cut inside a script leaves it open.
// The inverse of the two passes while script sizes still shrink from level
// to level. Past the size floor a script inside a subscript inside a
// superscript gets the very record that closes the subscript, so deep texts
// are told apart by their source (text/describe.h keeps it), not by this.
std::string markup_plain(const char* text, size_t length);

// Lays out ^ and _ scripts (a run of letters, of digits, of glyph records, a
// single byte or a {group}) as FORMAT_SIZE records at script size, restoring
// size s and offset y0 after each script. Grows 11 bytes per unbraced script
// and 9 per braced one; the buffer must have the room. Groups nest down to depth.
void markup_scripts(char* text, uint32_t depth, int16_t y0, int16_t s);
