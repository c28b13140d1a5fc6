// Console entry of the viewer: sets SDL up as its own console entry would, then runs SDL_main.
#include <cstdlib>

#include <SDL.h>

#include "quarn-view.h"

// SDL 1.2 on this platform has no console entry of its own, so this does its part:
// SDL without subsystems or crash handler, shut down at exit, and status 0 should
// SDL_main ever return.
int main(int argc, char **argv) {
  SDL_Init(SDL_INIT_NOPARACHUTE);
  atexit(SDL_Quit);
  SDL_main(argc, argv);
  return 0;
}
