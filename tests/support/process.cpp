// Runs a program as a real process and captures its console output and exit status.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Forks and executes the program with its three standard streams redirected, then serves the
// parent's pipe ends in one poll loop until both outputs reach end of file or the time limit
// passes. The child is reaped only after that loop, and its wait status fills the result. A
// requested signal is held back until /proc shows that the program catches it.
extern char **environ;

// The monotonic clock keeps deadlines unaffected by changes to the system time.
static double now_secs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Whether process `pid` catches signal `sig`: its bit in the SigCgt mask of /proc/PID/status.
static bool catches_signal(pid_t pid, int sig) {
  char name[64];
  snprintf(name, sizeof name, "/proc/%d/status", static_cast<int>(pid));
  FILE *f = fopen(name, "r");
  if (!f) return false;
  char line[256];
  unsigned long long mask = 0;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "SigCgt: %llx", &mask) == 1) break;
  fclose(f);
  // Signal numbers start at 1 and mask bits at 0: signal 2 is tested by shifting right by 1, so a
  // mask of 2 gives true. With no SigCgt line found, the mask stays 0 and the answer is false.
  return mask >> (sig - 1) & 1;
}

ProcResult run_process(const std::vector<std::string> &argv, const ProcOptions &opt) {
  ProcResult res;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return res;
  // A write to a child that has closed its input then fails with -1 instead of killing this
  // process.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid == 0) {
    if (opt.stdin_null) {
      int fd = open("/dev/null", O_RDONLY);
      dup2(fd, 0);
    } else {
      dup2(in_pipe[0], 0);
    }
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // A copy of in_pipe[1] left open here would keep the program from ever seeing end of file on
    // its own input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0) _exit(127);
    if (opt.file_size_limit >= 0) {
      rlim_t bytes = static_cast<rlim_t>(opt.file_size_limit);
      rlimit lim = {bytes, bytes};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(127);
      // Whatever this process ignores, the program has to ignore the signal itself.
      signal(SIGXFSZ, SIG_DFL);
    }
    // putenv keeps the pointer itself, hence the copy, which lives until execve replaces the
    // process image.
    for (const std::string &e : opt.env) putenv(strdup(e.c_str()));
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execve(args[0], args.data(), environ);
    _exit(127);
  }
  close(in_pipe[0]);
  // While the parent held a write end, read could never return 0 and the loop would last until the
  // deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);

  size_t written = 0;
  int in_fd = in_pipe[1];
  int held_fd = -1;  // standard input kept open with nothing more to write
  if (opt.stdin_null || opt.input.empty()) {
    if (opt.keep_stdin_open && !opt.stdin_null) held_fd = in_fd;
    else close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  double deadline = now_secs() + opt.time_limit;
  bool signal_owed = opt.send_signal != 0;
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    double left = deadline - now_secs();
    if (left <= 0) {
      res.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (signal_owed && catches_signal(pid, opt.send_signal)) {
      kill(pid, opt.send_signal);
      signal_owed = false;
    }
    // While a signal is owed, look again every 10 ms.
    int wait_ms = signal_owed ? 10 : static_cast<int>(left * 1000) + 1;
    // After EINTR the loop below finds revents still 0 and does nothing.
    if (poll(fds, n, wait_ms) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; i++) {
      // Hang-ups and errors are reported unrequested, so end of file also gets through to read.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, opt.input.data() + written, opt.input.size() - written);
        if (w > 0) written += w;
        if (w < 0 || written == opt.input.size()) {
          if (w >= 0 && opt.keep_stdin_open) held_fd = in_fd;
          else close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      std::string &dst = fds[i].fd == out_fd ? res.out : res.err;
      if (r > 0) {
        dst.append(buf, r);
      } else {
        close(fds[i].fd);
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  for (int fd : {in_fd, held_fd, out_fd, err_fd})
    if (fd >= 0) close(fd);
  int st = 0;
  waitpid(pid, &st, 0);
  // A run that timed out leaves status at its initial value.
  if (WIFEXITED(st) && !res.timed_out) res.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) res.signal = WTERMSIG(st);
  return res;
}
