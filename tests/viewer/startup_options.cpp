// Reading of the -F and -W options into the screen width, height and depth.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarn-view.h"

namespace {

// Runs read_options over a table of command lines, each paired with the width, height and depth it
// should leave. Every case starts from 800, 600 and 0, so a row that expects those numbers shows
// that no option took effect. A failed check prints the words in square brackets, which keeps
// blanks and word limits visible.
struct Case {
  std::vector<std::string> words;  // after the program path
  int wid, hgt, bpp;
};

TEST(StartupOptions, ModesAndSizesSetTheScreenInTheirOrder) {
  const Case cases[] = {
      {{}, 800, 600, 0},
      {{"-W", "640x480"}, 640, 480, 0},
      {{"-F", "1024x768x32"}, 1024, 768, 32},
      {{"-F", "800x600x16", "-W", "640x480"}, 640, 480, 16},  // -W keeps the depth
      {{"-W", "640x480", "-F", "1024x768x32"}, 1024, 768, 32},
      {{"-FW", "800x600x16", "640x480"}, 640, 480, 16},
      {{"-WF", "640x480", "1024x768x32"}, 1024, 768, 32},
      {{"-WW", "640x480", "320x200"}, 320, 200, 0},
      {{"-W", "640x480  "}, 640, 480, 0},
      {{"-W", " +640x 480"}, 640, 480, 0},
      {{"-W", "-1x0"}, -1, 0, 0},  // no range limits
      {{"-W", "2147483647x-2147483648"}, 2147483647, -2147483647 - 1, 0},
      {{"-", "-W", "640x480"}, 800, 600, 0},
      {{"file", "-W", "640x480"}, 800, 600, 0},
      {{"-W", "640x480", "-", "-F", "bad"}, 640, 480, 0},
      {{"-W", "640x480", "w", "-x"}, 640, 480, 0},
  };
  for (const Case &c : cases) {
    std::vector<std::string> words{"/opt/quarn-view"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char *> argv;
    // These pointers lead into the strings held by words, so words must be complete before this
    // loop and stay unchanged until read_options returns.
    for (std::string &w : words) argv.push_back(w.data());
    // Ends the array as main's argv ends; the count passed below leaves it out.
    argv.push_back(nullptr);
    int wid = 800, hgt = 600, bpp = 0;
    read_options(static_cast<int>(words.size()), argv.data(), &wid, &hgt, &bpp);
    std::string shown;
    for (const std::string &w : c.words) shown += "[" + w + "]";
    EXPECT_EQ(wid, c.wid) << shown;
    EXPECT_EQ(hgt, c.hgt) << shown;
    EXPECT_EQ(bpp, c.bpp) << shown;
  }
}

}  // namespace
