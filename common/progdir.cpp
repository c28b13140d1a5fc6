// Derives the program directory from the path the program was started by.
#include "progdir.h"

#include <cstring>

#include "alloc.h"

char *program_dir(const char *argv0) {
  char *dir = StrDup(argv0);
  size_t len = strlen(dir);
  while (len > 0 && dir[len - 1] != '/' && dir[len - 1] != '\\') len--;
  dir[len] = 0;
  return dir;
}
