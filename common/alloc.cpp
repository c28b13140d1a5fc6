// Allocation functions shared by both programs, reporting through the program's error().
#include "alloc.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error.h"

void *Alloc(size_t size) {
  // calloc of 0 bytes may legally return null; ask for one byte so that
  // an empty block is never mistaken for a failure.
  void *p = calloc(size ? size : 1, 1);
  if (!p) error("Out of memory");
  return p;
}

char *StrDup(const char *s) {
  size_t len = strlen(s) + 1;
  char *p = static_cast<char *>(malloc(len));
  if (!p) error("Out of memory");
  memcpy(p, s, len);
  return p;
}

char *StrDupF(const char *format, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  // A negative count (formatting failure) turns into a huge unsigned value.
  unsigned count = static_cast<unsigned>(vsnprintf(buf, sizeof buf, format, ap));
  va_end(ap);
  if (count > 4094) error("StrDupF exceeded buffer");
  return StrDup(buf);
}
