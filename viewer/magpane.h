// Painter of the mag pane, the carrier-by-beat picture, in five styles.
#pragma once

extern int d_mode;  // drawing style, -2 .. 2; -1 at start

void draw_mag();
