// Checked writes of the fields of an analysis file, and the rule that names it.
#pragma once
#include <cstdint>
#include <cstdio>

// Each writes one field in one write; a short write is the fatal
// "Write error on analysis file".
void write_double(FILE *out, double v);
void write_float(FILE *out, double v);  // rounded to the nearest binary32
void write_int(FILE *out, int32_t v);
void write_magic(FILE *out);

// Writes the 48-byte analysis header in field order.
void write_analysis_header(FILE *out, double bin_hz, int32_t bin_start, int32_t n_bin,
                           double win_secs, double step_secs);

// New heap string: `in_path` with a final ".wav" (any case, path longer than
// 4 characters) replaced by ".qrn", or ".qrn" appended. An in-path of more
// than 4090 characters is fatal ("StrDupF exceeded buffer").
char *qrn_path_for(const char *in_path);
