// The go-to controls: the box (G or /) and the flight to what it reads (or
// the view a pasted link names), F1 for the help panel, Home
// (fly to the start view), Backspace (fly back to where the last flight
// started) and Ctrl+C and Shift+Ctrl+C (the read-out's ordinal to the
// clipboard). Owns the box, the running flight and the view the last flight
// started from.
#pragma once
#include <cstddef>

#include "app/flight.h"
#include "app/goto_box.h"
#include "longreal/longreal.h"
#include "ordinal/markup.h"
#include "ordinal/ord.h"
#include "plot/locate.h"

struct AppState;

extern GotoBox travel_box;

// The notation row of copied texts: naturals, multiples and Omega_nu on, the
// forms ordline-calc does not read off (psi form).
extern const uint32_t TRAVEL_COPY_ROW[ROW_FLAGS];

void travel_start();
void travel_finish();
// Frame step before navigation: takes the ordered key and text events (box
// editing, G, /, Home, Backspace, Ctrl+C, Ctrl+V), stops a flight or a
// placement on any key or mouse press, runs a slice of the placement the box
// asked for, blocks the keys the box took, and steps the flight by dt.
// Returns true when the flight set the line ends this frame.
bool travel_frame(AppState* app, double dt);
bool travel_flying();
// A placement the box asked for is still searching (frames keep coming; any
// key or click stops it).
bool travel_placing();
// Q or Escape held, neither taken by the box, and the box closed.
bool travel_quit_requested();

// Flights from the current view: to the end view of `target`
// (flight_final_view; false if it cannot be placed, the reason in *why when
// given), to the start view, or to any view (left, right) with `tie` an
// ordinal near its centre.
bool travel_goto(AppState* app, Ord target, PlaceCheck* why = nullptr);
bool travel_fly_home(AppState* app);
// Flies back to where the last flight started (Backspace); false when there
// was none or the way cannot be placed.
bool travel_fly_back(AppState* app);
// Ctrl+C: the read-out's ordinal to the clipboard (travel_copy_text) and a
// short "copied" notice; false when the read-out is empty.
bool travel_copy(AppState* app, bool full_form);
// The notice alone, for other copies (the page's link).
void travel_copied();
// A refusal of the command line's view options as the box shows it: without
// the "ordline: --option: " before the reason.
const char* travel_reason(const char* why);
// A tie_path (the tie's, found already) saves finding it twice more.
bool travel_fly_to(AppState* app, LongReal left, LongReal right, Ord tie, const LocatePath* tie_path = nullptr);
// The text Ctrl+C puts on the clipboard for the current view (heap, free()),
// null when the read-out is empty: the read-out's ordinal in psi form, in
// its compact form where the psi form is longer than TRAVEL_COPY_FULL_MAX
// characters (both read back as the same ordinal); the psi form always with
// full_form (Shift+Ctrl+C).
constexpr size_t TRAVEL_COPY_FULL_MAX = 1000;
char* travel_copy_text(AppState* app, bool full_form = false);
