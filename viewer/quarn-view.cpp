// The viewer's main function: start-up, file list and the records of the analysis files.
#include "quarn-view.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "alloc.h"
#include "display.h"
#include "events.h"
#include "graphics.h"
#include "messages.h"
#include "progdir.h"
#include "qrn_format.h"
#include "suffix.h"

char *progdir;
FileRec *file;
int32_t n_file;
FileRec *curr;

// The first 48 bytes of a record are the analysis header, field for field.
static_assert(offsetof(FileRec, bin_hz) == 16, "bin_hz follows the magic");
static_assert(offsetof(FileRec, bin_start) == 24, "bin_start at byte 24");
static_assert(offsetof(FileRec, n_bin) == 28, "n_bin at byte 28");
static_assert(offsetof(FileRec, win_secs) == 32, "win_secs at byte 32");
static_assert(offsetof(FileRec, step_secs) == 40, "step_secs at byte 40");

// Reads `n` integers separated by 'x' from `word`, with nothing but blanks after
// them, as sscanf with "%dx%d %c" or "%dx%dx%d %c" accepts them when it reads
// exactly n numbers; a number beyond the range of int is refused.
static bool scan_dims(const char *word, int n, int *v) {
  const char *s = word;
  for (int i = 0; i < n; i++) {
    if (i > 0 && *s++ != 'x') return false;
    char *end;
    errno = 0;
    long x = strtol(s, &end, 10);
    if (end == s || errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
    v[i] = static_cast<int>(x);
    s = end;
  }
  while (isspace(static_cast<unsigned char>(*s))) s++;
  return *s == 0;
}

void read_options(int argc, char **argv, int *wid, int *hgt, int *bpp) {
  int ac = argc - 1;
  char **av = argv + 1;
  // An option word is '-' with at least one letter after it; anything else ends the options.
  while (ac > 0 && av[0][0] == '-' && av[0][1]) {
    const char *letters = av[0] + 1;
    ac--, av++;
    for (; *letters; letters++) {
      int v[3];
      switch (*letters) {
        case 'F':
          if (ac < 1) usage();
          if (!scan_dims(av[0], 3, v) || (v[2] != 16 && v[2] != 32))
            error("Bad mode-spec: %s", av[0]);
          *wid = v[0], *hgt = v[1], *bpp = v[2];
          ac--, av++;
          break;
        case 'W':
          if (ac < 1) usage();
          if (!scan_dims(av[0], 2, v)) error("Bad window size: %s", av[0]);
          *wid = v[0], *hgt = v[1];
          ac--, av++;
          break;
        default:
          usage();
      }
    }
  }
}

static void show_banner() {
  warn("quarn-view: Binaural beat visual analysis tool, version 1.0.1");
  warn("Copyright (c) 2026 the quarn developers.");
  warn("This program comes with no warranty; you may use and share it freely.");
  warn("");
  warn("Scanning directory: %s", progdir);
}

// Fills the header fields of `f` from the first 48 bytes of its file and checks the magic.
static void read_header(FileRec *f) {
  FILE *in = fopen(f->path, "rb");
  struct stat st;
  // A directory opens for reading here, but it is no file to read a header from.
  if (in && (fstat(fileno(in), &st) != 0 || S_ISDIR(st.st_mode))) {
    fclose(in);
    in = nullptr;
  }
  if (!in) error("Error opening file:\n  %s", f->path);
  char head[QRN_HEADER_LEN];
  if (fread(head, 1, sizeof head, in) != sizeof head)
    error("Problems reading file header:\n  %s", f->path);
  memcpy(f, head, sizeof head);
  if (memcmp(f->magic, QRN_MAGIC, QRN_MAGIC_LEN) != 0)
    error("Bad magic on file:\n  %s", f->path);
  fclose(in);
}

// Appends a zeroed record to the file list.
static FileRec *add_file() {
  void *grown = realloc(file, (n_file + 1) * sizeof *file);
  if (!grown) error("Out of memory");
  file = static_cast<FileRec *>(grown);
  FileRec *f = &file[n_file++];
  memset(f, 0, sizeof *f);
  return f;
}

// Builds the file list from the analysis files of the program directory.
static void scan_files() {
  DIR *dir = opendir(progdir);
  if (!dir) error("Error accessing directory: %s", progdir);
  while (dirent *ent = readdir(dir)) {
    if (!has_suffix(ent->d_name, ".qrn")) continue;
    FileRec *f = add_file();
    f->name = StrDup(ent->d_name);
    f->path = StrDupF("%s%s", progdir, f->name);
    read_header(f);
    f->scale = 0;
    f->bright = 64;
  }
  closedir(dir);
  if (!n_file)
    error("There are no .qrn files ready to display in this directory!\n"
          "You should drag the WAV files in, then run quarn to do the analysis first.\n");
}

// Orders the file list by name in byte order and lists it.
static void sort_files() {
  std::sort(file, file + n_file,
            [](const FileRec &a, const FileRec &b) { return strcmp(a.name, b.name) < 0; });
  for (int i = 0; i < n_file; i++) warn("  %s", file[i].name);
  curr = file;
}

static void init_sdl() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0) errorSDL("Couldn't initialize SDL");
  atexit(SDL_Quit);
  SDL_EnableUNICODE(1);
  if (SDL_EnableKeyRepeat(500, 40) != 0) errorSDL("Couldn't enable key repeat");
}

static void open_display(int wid, int hgt, int bpp) {
  graphics_init(wid, hgt, bpp);
  disp_font = 16;
  arrange_display();
  rearrange = 0;
  redraw = 1;
  status("+\x8a quarn-view 1.0.1: binaural beat visual analysis ");
}

int SDL_main(int argc, char **argv) {
  int wid = 800, hgt = 600, bpp = 0;
  progdir = program_dir(argv[0]);
  read_options(argc, argv, &wid, &hgt, &bpp);
  show_banner();
  scan_files();
  sort_files();
  init_sdl();
  open_display(wid, hgt, bpp);
  event_loop();
}
