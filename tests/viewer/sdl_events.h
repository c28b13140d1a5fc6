// Synthesised SDL events for tests that drive the viewer's event handling.
#pragma once
#include <cstdint>

#include <SDL.h>

// A key press of `sym` that SDL's Unicode translation gives as `unicode`.
inline SDL_Event key_event(int sym, uint16_t unicode = 0) {
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.type = SDL_KEYDOWN;
  ev.key.state = SDL_PRESSED;
  ev.key.keysym.sym = SDLKey(sym);
  ev.key.keysym.unicode = unicode;
  return ev;
}
