// Allocation functions shared by both programs: they never return null.
#pragma once
#include <cstddef>

// Zeroed heap block of `size` bytes; "Out of memory" is fatal.
void *Alloc(size_t size);

// Heap copy of a NUL-terminated string; "Out of memory" is fatal.
char *StrDup(const char *s);

// Heap copy of a printf-style formatted text of at most 4094 characters;
// a longer result or a formatting failure is the fatal "StrDupF exceeded buffer".
char *StrDupF(const char *format, ...) __attribute__((format(printf, 1, 2)));
