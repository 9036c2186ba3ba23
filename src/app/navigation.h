// View navigation: turns keys and mouse into one zoom factor and one pan per
// frame and applies them to the two line ends. Owns depth_limit (keys A and S)
// and whether a drag holds the mouse in relative mode.
#pragma once
#include <cstdint>

#include "longreal/longreal.h"

struct NavState {
  double rate;   // zoom speed, e-folds per second
  double f;      // this frame's zoom factor about the centre line; 1 for none
  int32_t dx, dy;  // drag offsets read in relative mouse mode
  int32_t pan;   // pixels the line moves to the left this frame
  double pointer_f = 1.0;  // this frame's zoom factor about pointer_x (wheel, pinch); 1 for none
  double pointer_x = 0.0;
};

// Expansion depth cap of the plotter: -1 no limit.
extern int32_t depth_limit;
// Whether navigation_mouse has put the mouse into relative mode for a drag.
extern bool navigation_dragging;

// Keys that went down while the go-to box was open belong to the box until
// they are released: navigation, the arena key and quitting ignore them.
// Called once per frame before navigation_keys, with whether the box was open
// at any time during the frame.
void navigation_block_keys(bool box_open);
// The key is held and not blocked / newly pressed and not blocked.
bool navigation_key(int index);
bool navigation_key_newly(int index);
// Forgets every block (start of a run).
void navigation_unblock_keys();

// Frame step 4: zoom rate and factor from Z/X/Up/Down/Shift/Ctrl; A and S.
void navigation_keys(NavState* nav, double dt);
// The pointer's zoom of this pump (pointer_zoom, the page's wheel and pinches)
// as nav's pointer factor, unless the pointer is over the overlay's controls,
// where a wheel turn stays a click. A wheel that zooms is no click and starts
// no drag: its button bits are dropped.
void navigation_pointer(NavState* nav, bool over_controls);
// Frame step 6: drag in the middle band (pan, vertical zoom) and the arrow pan.
void navigation_mouse(NavState* nav, double dt, uint32_t line_height);
// Frame step 7: zooms the ends about the centre by f and moves them left by
// pan, then zooms them by pointer_f about pointer_x; never below minspan on
// screen and never deeper while the plotter's counting wall is reached.
// Replaces *left_x and *right_x, freeing the old ones.
void navigation_update(NavState* nav, LongReal* left_x, LongReal* right_x, double minspan);
