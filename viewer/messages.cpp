// Console messages of the viewer: fatal errors, SDL failures, usage and warnings.
#include "messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

// Writes printf-style messages to standard error. The fatal ones put the program name in front and
// end the process with status 1, while warnings carry no prefix and return to the caller.
static const char prefix[] = "quarn-view: ";

const char usage_text[] =
    "Binaural beat visual analysis tool, version 1.0.1\n"
    "Copyright (c) 2026 the quarn developers.\n"
    "This program comes with no warranty; you may use and share it freely.\n"
    "\n"
    "Usage: quarn-view [options]\n"
    "\n"
    "Options:\n"
    "  -F <mode>     Run full-screen with the given mode, <wid>x<hgt>x<bpp>\n"
    "                <bpp> may be 16 or 32.  For example: 800x600x16\n"
    "  -W <size>     Run as a window with the given size: <wid>x<hgt>";

void error(const char *format, ...) {
  fputs(prefix, stderr);
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  fputc('\n', stderr);
  // exit() runs the atexit handlers, so once SDL_Quit is registered a fatal error also shuts SDL
  // down.
  exit(1);
}

void errorSDL(const char *format, ...) {
  fputs(prefix, stderr);
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  // SDL's text is read before exit() runs SDL_Quit, and passed as an argument so a '%' in it
  // prints literally.
  fprintf(stderr, "\n  %s\n", SDL_GetError());
  exit(1);
}

void usage() { error("%s", usage_text); }

void warn(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  fputc('\n', stderr);
}
