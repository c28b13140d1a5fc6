// Runs a program as a real process and captures its console output and exit status.
#pragma once
#include <string>
#include <vector>

struct ProcResult {
  int status = -1;      // exit status, or -1 when killed by a signal or the time limit
  int signal = 0;       // terminating signal, if any
  bool timed_out = false;
  std::string out;      // standard output
  std::string err;      // standard error
};

struct ProcOptions {
  std::string cwd;                 // working directory; empty keeps the current one
  std::string input;               // written to standard input, which is then closed
  bool stdin_null = false;         // standard input from /dev/null instead
  bool keep_stdin_open = false;    // after `input`, standard input stays open until the process ends
  std::vector<std::string> env;    // extra NAME=value entries
  double time_limit = 60;          // seconds before the process is killed
  int send_signal = 0;             // sent once the process has installed a handler for it
  long long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, SIGXFSZ at its default; negative for none
};

// argv[0] is the path executed and the program's own argv[0].
ProcResult run_process(const std::vector<std::string> &argv, const ProcOptions &opt = {});
