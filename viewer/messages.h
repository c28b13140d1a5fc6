// Console messages of the viewer: fatal errors, SDL failures, usage and warnings.
#pragma once
#include "../common/error.h"

// The usage text printed after the "quarn-view: " prefix; no final line end.
extern const char usage_text[];

// Like error(), followed by "\n  " and SDL's error text in place of the line end.
[[noreturn]] void errorSDL(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The usage text as a fatal error.
[[noreturn]] void usage();

// The formatted message and a line end on standard error, no prefix.
void warn(const char *format, ...) __attribute__((format(printf, 1, 2)));
