#include "support/layout.h"

#include <cstdio>

#include "app/overlay.h"
#include "text/draw.h"
#include "text/markup_text.h"

void notation_switch_spans(int x0[7], int x1[7]) {
  int x = int(text_width("Notation: "));
  for (int j = 0; j < 7; j++) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s ", notation_forms[j]);
    markup_greek(buf);
    markup_scripts(buf, 0xFFFFFFFFu, 0, 256);
    int w = int(text_width(buf));
    x0[j] = x;
    x1[j] = x + w;
    x += w;
  }
}
