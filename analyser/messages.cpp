// Console messages of the analyser: fatal errors, information, usage and the RETURN prompt.
#include "messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Fatal messages go to standard error and end the process with status 1 after a RETURN prompt;
// information goes to standard output and the run continues. usage() takes the fatal path.
const char usage_text[] =
    "quarn version 1.0.1\n"
    "Usage: quarn [-f <start>-<end>/<step>] [-t <window-dur-secs>/<step>]\n"
    "             [-r <sampling-rate>] [<files...>]\n"
    "\n"
    "Default is '-f 0-1500/0.1 -t 7/5 -r 44100', i.e. frequency range 0 to 1500Hz, \n"
    "  in steps of 0.1Hz, analysis window of duration 7 seconds, stepping forwards\n"
    "  5 seconds at a time, and expecting a WAV file sampled at 44100Hz.\n"
    "\n"
    "If no files are listed, all WAV files in the *program* directory are\n"
    "analysed; this is for the benefit of Windows users.";

void error(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  fputc('\n', stderr);
  wait_return();
  exit(1);
}

void info(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stdout, format, ap);
  va_end(ap);
  fputc('\n', stdout);
  fflush(stdout);
}

// The text is passed as an argument, so a percent sign in it would print unchanged.
void usage() { error("%s", usage_text); }

void wait_return() {
  fputs("\nPress <RETURN> to continue: ", stderr);
  fflush(stderr);
  for (;;) {
    // An int keeps EOF distinct from the byte 0xFF.
    int c = getchar();
    // Other characters are read and dropped; without the EOF test, exhausted input would loop
    // forever.
    if (c == EOF || c == '\r' || c == '\n') break;
  }
}
