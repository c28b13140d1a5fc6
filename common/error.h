// The fatal-error report that each program supplies for the shared code to call.
#pragma once

// Prints the formatted message the way the linking program reports fatal
// errors and ends the process with exit status 1.
[[noreturn]] void error(const char *format, ...) __attribute__((format(printf, 1, 2)));
