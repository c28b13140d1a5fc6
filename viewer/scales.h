// Painters of the vertical scale, the horizontal scale and the time box.
#pragma once

void draw_vsc();
void draw_hsc();
void draw_tim();
