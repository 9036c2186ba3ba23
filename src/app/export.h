// Pictures of frames as PNG files (libpng): the --png run, which draws one
// frame offscreen and writes it, and the viewer's P key, which writes the frame
// it is about to show. A picture leaves out the frame rate. Files are written
// as a nameless file in the same folder (or under a temporary name, where the
// folder cannot hold one) and renamed into place, so a failure, even a killed
// run, leaves no partial file. Owns the name of the one pending temporary.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "app/options.h"

// A picture file being written: the final path and the temporary beside it.
struct ExportFile {
  char path[4096];
  char temp[4200];
  int fd = -1;
  bool nameless = false;  // fd is a nameless file (O_TMPFILE) that vanishes with the process
};

// Creates the temporary beside path. On failure writes one line into why.
bool export_file_open(ExportFile* f, const char* path, char* why, size_t why_size);
// Reads the width x height frame just drawn (the back buffer, before the
// swap), writes it into the temporary and renames that to the final path. On failure the temporary is removed and why says why.
bool export_file_commit(ExportFile* f, int32_t width, int32_t height, char* why, size_t why_size);
// Removes the temporary.
void export_file_abandon(ExportFile* f);
// Writes text into the temporary and closes it, leaving it under its
// temporary name until export_file_rename; on failure removes it.
bool export_file_write_text(ExportFile* f, const std::string& text, char* why, size_t why_size);
bool export_file_rename(ExportFile* f, char* why, size_t why_size);

// "ordline-YYYYMMDD-HHMMSS.png" for the local time t.
void export_file_name(time_t t, char* out, size_t out_size);

// The --png run: one frame of the view the options ask for, drawn offscreen
// and written to options.png_path, and with --describe its description
// (text/describe.h) to options.describe_path; neither is left half written. Returns the exit status: 0 written; 2 with
// one line on standard error otherwise.
int export_run(const AppOptions& options);

// The P key: the frame just drawn in the window goes to a file named by the
// clock in the working directory; the overlay says where, or why not (and a
// failure is logged as a warning).
void export_viewer_frame();
