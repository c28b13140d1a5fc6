// The viewer's event loop with its key and mouse bindings.
#include "events.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "analysis.h"
#include "display.h"
#include "graphics.h"
#include "magpane.h"
#include "messages.h"
#include "quarn-view.h"
#include "scales.h"

int redraw;
int rearrange;
long repaint_count;

// The key's character when printable (letters in lower case), else its symbol,
// so that a key held with Ctrl acts as it does alone.
static int folded_key(const SDL_keysym &k) {
  int c = k.unicode;
  if (c < 32 || c > 126) return k.sym;
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

static void set_bright(double bright) {
  curr->bright = bright;
  status("Brightness: %g", bright);
  redraw = 1;
}

// Makes the recording `dir` places away in the file list current, wrapping at
// both ends, and names it with its neighbours.
static void switch_file(int dir) {
  int64_t n = n_file, m = 0;
  while (m < n && file + m != curr) m++;
  m = (m + n + dir) % n;
  curr = file + m;
  status("Files: prev \x8c%s\x80 curr \x8a%s\x80 next \x8c%s\x80", file[(m + n - 1) % n].name,
         curr->name, file[(m + 1) % n].name);
}

static void key_press(const SDL_keysym &k) {
  status("");  // clears an ordinary message, keeps a permanent one
  int c = k.unicode;
  if (c >= '0' && c <= '9') {
    // '1' to '9' give 2 to the power 0 to 8, '0' gives 512.
    set_bright(c == '0' ? 512 : ldexp(1.0, c - '1'));
    return;
  }
  switch (folded_key(k)) {
    case 'g': d_mode = -2; break;
    case 'h': d_mode = -1; break;
    case 'j': d_mode = 0; break;
    case 'k': d_mode = 1; break;
    case 'l': d_mode = 2; break;
    // Arrows move the view by a quarter of the mag pane; a row spans 0.2 × scale of beat.
    case SDLK_UP: curr->midy -= 0.25 * curr->scale * d_mag_sy * 0.2; break;
    case SDLK_DOWN: curr->midy += 0.25 * curr->scale * d_mag_sy * 0.2; break;
    case SDLK_RIGHT: curr->midx += 0.25 * curr->scale * d_mag_sx; break;
    case SDLK_LEFT: curr->midx -= 0.25 * curr->scale * d_mag_sx; break;
    case SDLK_PAGEUP:
    case SDLK_BACKSPACE:
      if (curr->off <= 0) return;
      curr->off--;
      break;
    case SDLK_PAGEDOWN:
    case ' ':
      // No upper bound but the type's: past the last record the repaint reports EOF.
      if (curr->off < INT32_MAX) curr->off++;
      break;
    case SDLK_ESCAPE:
    case 'q': exit(0);
    case '+':
    case '=': set_bright(curr->bright * pow(2.0, 0.125)); return;
    case '-':
    case '_': set_bright(curr->bright * pow(2.0, -0.125)); return;
    case '[': switch_file(-1); break;
    case ']': switch_file(1); break;
    case 'a': auto_adjust(); break;
    case 'z': curr->scale *= pow(2.0, -0.5); break;
    case 'x': curr->scale *= pow(2.0, 0.5); break;
    default:
      if (c >= 32 && c <= 126)
        status("\x8a BAD KEY \x80 Use: space backsp pgup pgdn arrows z x a 0-9 - = + [ ] g h j k l esc q");
      return;
  }
  redraw = 1;
}

// Pointer position x, y as a mag pane pixel; false outside the pane.
static bool mag_pixel(int x, int y, int *px, int *py) {
  *px = x - d_mag_xx;
  *py = y - d_mag_yy;
  return *px >= 0 && *px < d_mag_sx && *py >= 0 && *py < d_mag_sy;
}

// Re-centres on the pointed pixel with the scale from before the click, then
// zooms in (left button) or out (right button).
static void click(const SDL_MouseButtonEvent &b) {
  int px, py;
  if (!mag_pixel(b.x, b.y, &px, &py)) return;
  curr->midx += (px - d_mag_sx * 0.5) * curr->scale;
  curr->midy += (py - d_mag_sy * 0.5) * curr->scale * 0.2;
  if (b.button == SDL_BUTTON_LEFT) curr->scale *= pow(2.0, -0.5);
  if (b.button == SDL_BUTTON_RIGHT) curr->scale *= pow(2.0, 0.5);
  redraw = 1;
}

static void motion(const SDL_MouseMotionEvent &m) {
  int px, py;
  if (mag_pixel(m.x, m.y, &px, &py)) show_mag_status(px, py);
}

void handle_event(const SDL_Event *ev) {
  switch (ev->type) {
    case SDL_KEYDOWN: key_press(ev->key.keysym); break;
    case SDL_MOUSEMOTION: motion(ev->motion); break;
    case SDL_MOUSEBUTTONDOWN: click(ev->button); break;
    case SDL_QUIT: exit(0);
    case SDL_VIDEORESIZE:
      graphics_init(ev->resize.w, ev->resize.h, 0);
      rearrange = 1;
      break;
  }
}

void serve_flags() {
  if (rearrange) {
    disp_font = 16;
    arrange_display();
    clear_rect(0, 0, disp_sx, disp_sy, colour[0]);
    update(0, 0, disp_sx, disp_sy);
    draw_status();
    rearrange = 0;
    redraw = 1;
  }
  if (redraw) {
    if (curr->scale == 0) auto_adjust();  // a recording shown for the first time
    draw_tim();
    draw_hsc();
    draw_vsc();
    draw_mag();
    redraw = 0;
    repaint_count++;
  }
}

void loop_pass() {
  serve_flags();
  if (!SDL_WaitEvent(nullptr)) errorSDL("Unexpected error waiting for events");
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) handle_event(&ev);
}

void event_loop() {
  for (;;) loop_pass();
}
