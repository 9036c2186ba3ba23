// What the browser back end offers the page's entry beyond the window and
// input interface every back end has: the address's fragment (a view's link),
// downloads of pictures, and the pasted text. Owns nothing the desktop has.
#pragma once
#include <cstdint>
#include <string>

// The fragment of the page's address after the '#', as the address holds it
// (still URL-encoded); "" when there is none.
std::string web_page_fragment();
// The page's whole address, fragment included.
std::string web_page_address();
// Replaces the fragment without a new history entry or a reload.
void web_page_set_fragment(const char* text);
// Offers width x height RGBA rows (bottom row first, as GL reads them) as a
// PNG download named name (the alpha is dropped: the picture is opaque).
void web_page_download_png(const uint8_t* rgba, int32_t width, int32_t height, const char* name);
