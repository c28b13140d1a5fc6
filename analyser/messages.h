// Console messages of the analyser: fatal errors, information, usage and the RETURN prompt.
#pragma once
#include "../common/error.h"

// The usage text, ten lines joined by line feeds, no final line end.
extern const char usage_text[];

// Formatted message and a line feed on standard output, then a flush.
void info(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The usage text as a fatal error.
[[noreturn]] void usage();

// "\nPress <RETURN> to continue: " on standard error, then waits for a
// carriage return, a line feed or the end of standard input.
void wait_return();
