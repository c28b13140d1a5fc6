// Carrier-by-beat analysis of the loaded window record, view fit and pointer read-out.
#pragma once

#include "quarn-view.h"

// The grid, one value per mag pane pixel, row after row, and its cache keys.
extern float *analysis;
extern int an_sx, an_sy;
extern FileRec *an_file;
extern int an_off;
extern double an_midx, an_midy, an_scale;

// Carrier and beat (left minus right) of the pair found by the last analyse_point().
extern double apmax_carr, apmax_beat;

// Fits the current recording's stored band to the mag pane's width.
void auto_adjust();

// Brings the grid up to date for the current recording and view.
void do_analysis();

// Strength of the strongest pair in the w × w pixel box around pixel (x, y).
double analyse_point(int x, int y, double w);

// Puts the pointer read-out for mag pane pixel (x, y) on the status line.
void show_mag_status(int x, int y);
