// The program directory: the path the program was started by, up to its last separator.
#pragma once

// New heap string: `argv0` cut after its last '/' or '\', or "" when it has neither.
char *program_dir(const char *argv0);
