/*
 * Gives tests scoped changes to their surroundings, plus helpers that write and read whole files.
 * Constructors record the old state and then change the environment, working directory, file mode,
 * thread capabilities or resource limits, and destructors put it back. Derived folder classes
 * restore their setting before the base destructor deletes the folder. These settings belong to
 * the process or thread, so overlapping objects must end in reverse order of creation.
 */
#include "tests/support/temp_dirs.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

temp_dir::temp_dir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so it needs a writable buffer ending in a null.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("temp_dir: mkdtemp failed");
  path_ = buf.data();
}

temp_dir::~temp_dir() {
  // The error code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

settings_dir::settings_dir() : temp_dir("kalvora-settings") {
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
    // Copied because the setenv below may invalidate the pointer; the flag tells an unset variable
    // from an empty one.
    old_ = old;
    had_old_ = true;
  }
  setenv("XDG_CONFIG_HOME", path().c_str(), 1);
}

settings_dir::~settings_dir() {
  if (had_old_)
    setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

program_dir::program_dir() : temp_dir("kalvora-program"), old_cwd_(fs::current_path()) {
  fs::current_path(path());
}

program_dir::~program_dir() {
  std::error_code ec;
  fs::current_path(old_cwd_, ec);
}

void write_file(const fs::path& path, const std::string& text) {
  // A bare name such as "a.txt" has no parent, and there is no folder to make.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("write_file: cannot write " + path.string());
}

void write_script(const fs::path& path, const std::string& body) {
  {
    // Closed before anyone runs it: a file still open for writing cannot
    // be executed.
    write_file(path, "#!/bin/sh\n" + body + "\n");
  }
  // Replacing the mode gives 0750 whatever the umask was.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// "a\nb" and "a\nb\n" both give two lines.
std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace testsupport

namespace testsupport {

namespace {

// The permission overrides of the calling thread, on (true) or off.
bool set_file_override(bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  if (!(data[0].permitted & mask)) return false;
  // Only the effective set changes; the permitted set keeps the right, so it can be raised again
  // later.
  data[0].effective = on ? (data[0].effective | mask) : (data[0].effective & ~mask);
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

unreadable::unreadable(const std::filesystem::path& path) : path_(path) {
  old_ = std::filesystem::status(path_).permissions();
  std::filesystem::permissions(path_, std::filesystem::perms::none);
  // Stays false when the thread has no such right, and the destructor then leaves capabilities
  // alone.
  dropped_ = set_file_override(false);
}

no_file_override::no_file_override() : dropped_(set_file_override(false)) {}

no_file_override::~no_file_override() {
  if (dropped_) set_file_override(true);
}

unreadable::~unreadable() {
  if (dropped_) set_file_override(true);
  std::error_code ec;
  std::filesystem::permissions(path_, old_, ec);
}

file_size_limit::file_size_limit(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old_action_);
  if (::getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) return;
  rlimit small = old_limit_;
  // Only the soft limit moves: an unprivileged process may raise it again up to the hard one.
  small.rlim_cur = bytes;
  set_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

file_size_limit::~file_size_limit() {
  if (set_) ::setrlimit(RLIMIT_FSIZE, &old_limit_);
  ::sigaction(SIGXFSZ, &old_action_, nullptr);
}

}  // namespace testsupport
