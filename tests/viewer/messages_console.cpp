// The viewer's console messages: exact bytes on standard error and the exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "alloc.h"
#include "messages.h"

namespace {

struct Output {
  // Standard output and standard error come through separate pipes, so a test can require one to
  // be empty while it compares the other byte for byte.
  std::string out, err;
  // Stays -1 when the child ends by a signal, so a crash matches neither the 0 nor the 1 that the
  // tests expect.
  int status = -1;
};

// Reads until end of file, which a pipe reports only once all its write ends are closed. Takes
// over `fd` and closes it; a read error ends the loop just as end of file does.
std::string drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t r;
  while ((r = read(fd, buf, sizeof buf)) > 0) s.append(buf, r);
  close(fd);
  return s;
}

// Runs `body` in a child process and collects what it writes and how it ends;
// a body that returns ends the child with status 0.
Output in_child(const std::function<void()> &body) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  // Text still buffered here would be copied into the child by fork and written a second time when
  // the child exits.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    body();
    // Ends the child here so that it never returns into the test runner; exit also flushes what
    // the body left in stdio buffers.
    exit(0);
  }
  // The parent's own copies of the write ends must go, or drain would wait forever for end of
  // file.
  close(out[1]);
  close(err[1]);
  Output o;
  // The messages are short enough to sit in the pipes until the child is gone.
  int st = 0;
  waitpid(pid, &st, 0);
  o.out = drain(out[0]);
  o.err = drain(err[0]);
  if (WIFEXITED(st)) o.status = WEXITSTATUS(st);
  return o;
}

// A final line end adds no empty element, but an empty line in between is kept: "a\n\nb\n" gives
// "a", "", "b".
std::vector<std::string> lines_of(const std::string &s) {
  std::vector<std::string> lines;
  size_t start = 0, nl;
  while ((nl = s.find('\n', start)) != std::string::npos) {
    lines.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

TEST(Messages, ErrorWritesPrefixMessageAndOneLineEndThenExitsWithOne) {
  struct Case {
    std::function<void()> call;
    std::string err;
  } cases[] = {
      {[] { error("Out of memory"); }, "quarn-view: Out of memory\n"},
      {[] { error("Bad magic on file:\n  %s", "/x/a.qrn"); },
       "quarn-view: Bad magic on file:\n  /x/a.qrn\n"},
      {[] { error("%d of %s", 3, "4"); }, "quarn-view: 3 of 4\n"},
      // A message with its own line end is followed by an empty line.
      {[] { error("No files.\n"); }, "quarn-view: No files.\n\n"},
  };
  for (const Case &c : cases) {
    Output o = in_child(c.call);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.status, 1);
  }
}

// The handler's text must follow the message, which shows that the message is written before exit
// runs the handlers.
TEST(Messages, ErrorEndsThroughExitSoThatExitHandlersRun) {
  Output o = in_child([] {
    atexit([] { fputs("<exit handler>", stderr); });
    error("Out of mem");
  });
  EXPECT_EQ(o.err, "quarn-view: Out of mem\n<exit handler>");
  EXPECT_EQ(o.status, 1);
}

TEST(Messages, ErrorSDLAddsSDLsErrorTextOnAnIndentedLine) {
  struct Case {
    std::function<void()> call;
    std::string err;
  } cases[] = {
      {[] {
         SDL_SetError("No video mode large enough");
         errorSDL("Couldn't set video mode");
       },
       "quarn-view: Couldn't set video mode\n  No video mode large enough\n"},
      {[] {
         // With no error set, SDL's text is empty, so only the two-space indent and the line end
         // remain of the second line.
         SDL_ClearError();
         errorSDL("Couldn't set video mode");
       },
       "quarn-view: Couldn't set video mode\n  \n"},
      {[] {
         SDL_SetError("bad");
         errorSDL("Mode %dx%d: %s", 640, 480, "refused");
       },
       "quarn-view: Mode 640x480: refused\n  bad\n"},
  };
  for (const Case &c : cases) {
    Output o = in_child(c.call);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.status, 1);
  }
}

TEST(Messages, UsagePrintsTheTenLineUsageReport) {
  Output o = in_child([] { usage(); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, std::string("quarn-view: ") + usage_text + "\n");
  ASSERT_EQ(o.err.back(), '\n');
  std::vector<std::string> lines = lines_of(o.err);
  // Stops the test on a wrong count, since the checks below index up to lines[9].
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "quarn-view: Binaural beat visual analysis tool, version 1.0.1");
  EXPECT_NE(lines[1], "");
  EXPECT_NE(lines[2], "");
  const char *rest[] = {
      "",
      "Usage: quarn-view [options]",
      "",
      "Options:",
      "  -F <mode>     Run full-screen with the given mode, <wid>x<hgt>x<bpp>",
      "                <bpp> may be 16 or 32.  For example: 800x600x16",
      "  -W <size>     Run as a window with the given size: <wid>x<hgt>",
  };
  for (int i = 0; i < 7; i++) EXPECT_EQ(lines[3 + i], rest[i]) << "line " << 4 + i;
  // A percent sign would be read as a conversion wherever the text serves as a printf format.
  EXPECT_EQ(std::string(usage_text).find('%'), std::string::npos);
}

TEST(Messages, WarnWritesTheLineWithoutPrefixAndReturns) {
  Output o = in_child([] {
    warn("  %s", "a.qrn");
    // An empty message still gets its line end, which is the blank line in the expected output.
    warn("%s", "");
    warn("Scanning directory: %s", "/x/");
    // Appears only if warn comes back; the status 0 below then comes from in_child's own exit.
    fputs("<returned>", stderr);
  });
  EXPECT_EQ(o.err, "  a.qrn\n\nScanning directory: /x/\n<returned>");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, 0);
}

TEST(Messages, SharedAllocationFunctionsReportThroughTheViewersError) {
  Output o = in_child([] { StrDupF("%s", std::string(5000, 'a').c_str()); });
  EXPECT_EQ(o.err, "quarn-view: StrDupF exceeded buffer\n");
  EXPECT_EQ(o.status, 1);
#if !defined(__SANITIZE_ADDRESS__)
  // (AddressSanitizer aborts on an impossible request instead of failing it.)
  o = in_child([] { Alloc(SIZE_MAX); });
  EXPECT_EQ(o.err, "quarn-view: Out of memory\n");
  EXPECT_EQ(o.status, 1);
#endif
}

}  // namespace
