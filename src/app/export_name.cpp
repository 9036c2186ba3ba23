// The name a picture of the viewer's frame gets, shared by the desktop (a file
// in the working folder) and the browser (the name of the download).
#include <ctime>

#include "app/export.h"

void export_file_name(time_t t, char* out, size_t out_size) {
  struct tm local;
  localtime_r(&t, &local);
  if (strftime(out, out_size, "ordline-%Y%m%d-%H%M%S.png", &local) == 0 && out_size) out[0] = 0;
}
