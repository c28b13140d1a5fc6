// The viewer's event loop with its key and mouse bindings.
#pragma once
#include <SDL.h>

extern int redraw;     // repaint time box, scales and mag pane
extern int rearrange;  // recompute the layout and clear the screen first

// Handles one event as the loop does.
void handle_event(const SDL_Event *ev);

// Repaints what the flags ask for, waits for events and handles every queued one; never returns.
[[noreturn]] void event_loop();
