// Loading of the displayed window record from the current recording's analysis file.
#pragma once
#include <cstdio>

#include "quarn-view.h"

extern float *dat;         // left then right amplitudes of the loaded record
extern FILE *dat_in;       // open analysis file of dat_file, or null
extern FileRec *dat_file;  // recording whose record dat holds, or null
extern int dat_off;        // window index dat holds
extern size_t dat_len;     // leading values of dat read from the record; all later ones are zero

// Loads record curr->off of curr into dat; a missing or damaged record is
// reported on the status line and loaded as zeros.
void reload_dat();
