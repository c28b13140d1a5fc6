// The file-name suffix rule both programs use for ".wav" and ".qrn".
#include "suffix.h"

#include <strings.h>

#include <cstring>

bool has_suffix(const char *name, const char *suffix) {
  size_t len = strlen(name), n = strlen(suffix);
  return len > n && strcasecmp(name + len - n, suffix) == 0;
}
