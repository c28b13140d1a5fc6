// Temporary directories and small file helpers for tests that work on real files.
#pragma once
#include <string>

// A fresh directory under the system's temporary directory, removed with its content on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &content);
bool file_exists(const std::string &path);
long long file_size(const std::string &path);  // -1 when missing
// Places a symbolic link to `binary` at dir/name, so that the program's directory is `dir`.
void link_program(const std::string &binary, const std::string &dir, const std::string &name);
