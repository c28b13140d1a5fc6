// The viewer's event loop with its key and mouse bindings.
#pragma once
#include <SDL.h>

extern int redraw;          // repaint time box, scales and mag pane
extern int rearrange;       // recompute the layout and clear the screen first
extern long repaint_count;  // repaints of the panes served so far

// Handles one event as the loop does.
void handle_event(const SDL_Event *ev);

// Serves the flags: the re-layout when rearrange is set, then the repaint when redraw is.
void serve_flags();

// One pass of the loop: serves the flags, waits for an event and handles every queued one.
void loop_pass();

// Passes of the loop until the program exits; never returns.
[[noreturn]] void event_loop();
