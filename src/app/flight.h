// Flights: the smooth zoom-and-pan path from one view of the line to another,
// and the view a flight to an ordinal ends in. The path lives in log-zoom space
// and every view on it is built from the exact LongReal ends of its start or of
// its end view, never from doubles of positions. A FlightPath owns its LongReals.
#pragma once
#include <cstdint>

#include "longreal/longreal.h"
#include "ordinal/ord.h"
#include "plot/locate.h"

struct AppState;

// The descent to an ordinal may pass many levels in deep views: the line has
// no zoom limit but the counting wall within one interval, and ordinals deep
// in nesting lie far below 10^154 of zoom without meeting it.
constexpr uint32_t FLIGHT_LOCATE_DEPTH = PLACE_MAX_DEPTH;

// Longest flight, seconds of frame time (dt), whatever the depth.
constexpr double FLIGHT_MAX_SECONDS = 1.8;

struct FlightPath {
  LongReal from_left{}, from_right{};  // the start view
  LongReal to_left{}, to_right{};      // the end view
  double z0 = 0;        // ln(start span / end span): the start's zoom relative to the end
  double z_min = 0;     // the lowest zoom on the way, same scale (<= min(z0, 0))
  double q_min = 0;     // at that zoom: screen x of the end view's centre minus width/2
  double turn_time = 0;  // when the zoom turns from out to in
  double duration = 0;
  int32_t width = 0;
};

// Plans the path from (L0, R0) to (L1, R1). tie0 and tie1 are the screen x of
// one point of the line (an ordinal) in the start and in the end view; it
// relates the two views exactly, so it should lie near both (the target).
// The path copies everything it keeps. Returns 0 if the views are degenerate.
[[nodiscard]] int flight_path_begin(FlightPath* path, LongReal L0, LongReal R0, LongReal L1, LongReal R1,
                                    LongReal tie0, LongReal tie1, int32_t width);
// The view at time t (seconds since the start): fresh LongReals. At t <= 0 it
// is the start view, at t >= duration exactly the end view.
void flight_path_view(const FlightPath* path, double t, LongReal* left, LongReal* right);
void flight_path_free(FlightPath* path);

// The view a flight to `target` (0 <= target <= psi_0(I)) ends in, for a window
// `width` wide whose "normal" font has line height `line_height`: the target
// at the centre, zoomed in until at least five elements of its fundamental
// sequence carry labels left of it on screen (for a successor: until it and its
// predecessor are a third of the width apart; 0 sits at the centre at the home
// zoom). The centre is where the focus read-out measures from, half a pixel
// right of the centre line (width/2 + FOCUS_MEASURE_OFFSET), so that the
// read-out shows the target. Nothing is flown. Returns 0 if the target cannot
// be placed, with the reason in *why when given (locate_check's, found by the
// same descent that places it, before any other work).
[[nodiscard]] int flight_final_view(Ord target, int32_t width, uint32_t line_height, LongReal* left,
                                    LongReal* right, PlaceCheck* why = nullptr);
// The same from target's path, found already (locate_path or a LocateSearch
// run across frames).
[[nodiscard]] int flight_final_view_on_path(Ord target, const LocatePath& path, int32_t width,
                                            uint32_t line_height, LongReal* left, LongReal* right,
                                            PlaceCheck* why = nullptr);
// Whether target lies beyond the zoom limit of the line (past the plotter's
// counting wall within some interval): why flight_final_view refuses it.
[[nodiscard]] int flight_beyond_zoom_limit(Ord target);
// The same for the viewer's current window and fonts, applied at once to the
// line ends of app (the start of `ordline --goto`). Returns 0 and leaves app
// as it is if the target cannot be placed.
[[nodiscard]] int flight_place(AppState* app, Ord target);

// Small exact helpers on LongReal positions, shared with the go-to controls.
LongReal flight_copy(LongReal a);
// ln |a| (-infinity for 0), from the leading limbs: any length.
double flight_log_abs(LongReal a);
// a as a double without the five-limb clamp of LongReal_asdouble.
double flight_to_double(LongReal a);
// a * e^z as a fresh LongReal, the factor applied to 8 significant digits.
LongReal flight_scale(LongReal a, double z);
