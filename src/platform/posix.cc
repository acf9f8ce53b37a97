// The real platform layer: POSIX terminal, signals, clock, files.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

// The terminal settings found at start. Signal handlers must reach them to put the terminal
// back, so they live in this one file-local place; only async-signal-safe calls touch them.
struct termios saved_termios;
volatile sig_atomic_t terminal_saved = 0;  // saved_termios holds the settings to restore
volatile sig_atomic_t raw_active = 0;      // the terminal is in our raw mode now
struct termios raw_termios;
// A stop in raw mode is followed, once continued, by a kResumedAfterStop from the next read
// of keys, so the line editor can show its line again. It is recorded whatever the program
// was doing at the stop: a key typed just before Ctrl-Z may still be being echoed.
volatile sig_atomic_t resumed_after_stop = 0;  // stopped in raw mode and continued since

bool input_is_terminal = false;
// The terminal's own erase key (usually DEL, 127): the Backspace key of the user's terminal,
// delivered as byte 8 as the line editor expects. -1 when there is none.
int erase_key = -1;

void ApplyRaw() {
  if (terminal_saved) {
    tcsetattr(STDIN_FILENO, TCSANOW, &raw_termios);
    raw_active = 1;
  }
}

void ApplySaved() {
  if (terminal_saved && raw_active) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    raw_active = 0;
  }
}

void OnInterrupt(int) {
  ApplySaved();
  _exit(255);
}

// Termination signals: restore, then die by the same signal so the parent sees why.
void OnTerminate(int sig) {
  ApplySaved();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStop(int) {
  int saved_errno = errno;
  bool was_raw = raw_active;
  ApplySaved();
  // SIGSTOP rather than re-raising SIGTSTP: a self-sent SIGTSTP is discarded when the process
  // group is orphaned, and the program would go on with the terminal left cooked.
  kill(getpid(), SIGSTOP);
  if (was_raw) {
    ApplyRaw();
    // Meanwhile the screen was the shell's: the line editor shows its line again.
    resumed_after_stop = 1;
  }
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  // Stopped by someone else's SIGSTOP, the shell may have reset the terminal meanwhile.
  if (terminal_saved && raw_active) tcsetattr(STDIN_FILENO, TCSANOW, &raw_termios);
  errno = saved_errno;
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the read loop retries EINTR itself
  sigaction(sig, &sa, nullptr);
}

char input_buffer[4096];
ssize_t input_length = 0;
ssize_t input_next = 0;
bool input_ended = false;
int last_raw_byte = -1;

int NextRawByte() {
  if (input_next < input_length) return static_cast<unsigned char>(input_buffer[input_next++]);
  if (input_ended) return -1;
  for (;;) {
    if (resumed_after_stop) {
      resumed_after_stop = 0;
      return kResumedAfterStop;
    }
    ssize_t r = read(STDIN_FILENO, input_buffer, sizeof input_buffer);
    if (r > 0) {
      input_length = r;
      input_next = 1;
      return static_cast<unsigned char>(input_buffer[0]);
    }
    if (r < 0 && errno == EINTR) continue;  // a stop and continue shows up at the loop's top
    input_ended = true;                     // end of input or a read error: the input is gone
    return -1;
  }
}

}  // namespace

void EnterConsoleMode() {
  Handle(SIGINT, OnInterrupt);
  Handle(SIGTERM, OnTerminate);
  Handle(SIGHUP, OnTerminate);
  Handle(SIGQUIT, OnTerminate);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  signal(SIGPIPE, SIG_IGN);  // a closed output shows up as EPIPE from write instead
  // Past a file-size limit a write fails with EFBIG instead, so the name file's save reports
  // it and removes its temporary file rather than dying halfway.
  signal(SIGXFSZ, SIG_IGN);

  input_is_terminal = isatty(STDIN_FILENO);
  if (!input_is_terminal || tcgetattr(STDIN_FILENO, &saved_termios) != 0) return;
  if (saved_termios.c_cc[VERASE] != _POSIX_VDISABLE && saved_termios.c_cc[VERASE] != 8 &&
      (saved_termios.c_cc[VERASE] < 32 || saved_termios.c_cc[VERASE] > 126))
    erase_key = saved_termios.c_cc[VERASE];
  raw_termios = saved_termios;
  raw_termios.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  raw_termios.c_lflag |= ISIG;
  raw_termios.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | IXOFF);
  raw_termios.c_oflag &= ~OPOST;
  raw_termios.c_cc[VMIN] = 1;
  raw_termios.c_cc[VTIME] = 0;
  // ISIG stays for the interrupt and stop keys; the quit key (Ctrl-\) would end the program
  // by SIGQUIT, so it is turned off and its byte reaches the line editor, which ignores it.
  raw_termios.c_cc[VQUIT] = _POSIX_VDISABLE;
  terminal_saved = 1;
  ApplyRaw();
}

void RestoreConsole() { ApplySaved(); }

void ExitProgram(int status) {
  RestoreConsole();
  _exit(status & 0xff);
}

int ReadInputByte() {
  for (;;) {
    int b = NextRawByte();
    if (b == kResumedAfterStop) return b;
    if (b < 0) return -1;
    int previous = last_raw_byte;
    last_raw_byte = b;
    if (input_is_terminal) return b == erase_key ? 8 : b;
    if (b != '\n') return b;
    if (previous != '\r') return '\r';  // a bare line feed is Enter over a pipe
    // A line feed right after a carriage return belongs to the same line end: drop it.
  }
}

int WriteOutputByte(uint8_t byte) {
  for (;;) {
    ssize_t w = write(STDOUT_FILENO, &byte, 1);
    if (w == 1) return 0;
    if (w < 0 && errno == EINTR) continue;
    return w < 0 ? errno : EIO;
  }
}

namespace {

// Writes all of the bytes to standard error; false when a write fails.
bool WriteAllToError(const char* p, size_t left) {
  while (left > 0) {
    ssize_t w = write(STDERR_FILENO, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    left -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

// Allocates nothing, so that it can report a failed allocation.
void WriteErrorLine(std::string_view line) {
  if (WriteAllToError(line.data(), line.size())) WriteAllToError("\n", 1);
}

std::string ExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

namespace {

constexpr uint64_t kNoLimit = UINT64_MAX;
// The older memory controller says "no limit" with a number near 2^63 (the largest count of
// pages times the page size); no machine has 2^62 bytes to limit a program to.
constexpr uint64_t kCgroupNoLimit = uint64_t{1} << 62;

// The bytes left below a limit, none once it is reached.
uint64_t Room(uint64_t limit, uint64_t used) { return limit > used ? limit - used : 0; }

// The number at the start of a file; false for a missing file or "max" (no limit). exists, when
// given, tells whether the file could be read at all.
bool ReadNumberFile(const std::string& path, uint64_t& value, bool* exists = nullptr) {
  std::string text;
  const bool read = ReadWholeFile(path, text) == 0;
  if (exists) *exists = read;
  if (!read || text.empty() || text[0] < '0' || text[0] > '9') return false;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

// A "Name:   123 kB" line of /proc/self/status or /proc/meminfo, in bytes; false if absent.
bool KilobyteField(const std::string& text, const char* name, uint64_t& bytes) {
  size_t at = text.find(name);
  if (at == std::string::npos) return false;
  bytes = std::strtoull(text.c_str() + at + std::strlen(name), nullptr, 10) * 1024;
  return true;
}

// What the process's own resource limits leave: the address space (RLIMIT_AS against
// VmSize) and the data segment (RLIMIT_DATA against VmData, which is what the kernel counts
// against it).
uint64_t ResourceLimitRoom() {
  std::string status;  // read at the first limit found: most runs have none
  uint64_t room = kNoLimit;
  const struct {
    int resource;
    const char* field;
  } limits[] = {{RLIMIT_AS, "VmSize:"}, {RLIMIT_DATA, "VmData:"}};
  for (const auto& l : limits) {
    struct rlimit rl;
    if (getrlimit(l.resource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) continue;
    if (status.empty() && ReadWholeFile("/proc/self/status", status) != 0) status.clear();
    uint64_t used = 0;
    KilobyteField(status, l.field, used);
    room = std::min<uint64_t>(room, Room(rl.rlim_cur, used));
  }
  return room;
}

// The non-empty pieces of text between the separators.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(separator, at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) pieces.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}

// One memory hierarchy of cgroups: the names of a level's limit and use files, and where
// systemd and the container runtimes mount it. The unified hierarchy names them memory.max and
// memory.current, the older memory controller memory.limit_in_bytes and memory.usage_in_bytes
// (where "no limit" is a number near 2^63: kCgroupNoLimit).
struct Hierarchy {
  const char* limit_file;
  const char* use_file;
  const char* usual_mount;
  bool (*is_mount)(std::string_view type, std::string_view super_options);
};
constexpr Hierarchy kUnified{"/memory.max", "/memory.current", "/sys/fs/cgroup",
                             [](std::string_view type, std::string_view) { return type == "cgroup2"; }};
constexpr Hierarchy kMemoryController{"/memory.limit_in_bytes", "/memory.usage_in_bytes", "/sys/fs/cgroup/memory",
                                      [](std::string_view type, std::string_view options) {
                                        return type == "cgroup" &&
                                               ("," + std::string(options) + ",").find(",memory,") != std::string::npos;
                                      }};

// What the levels from the directory dir up to the mount point leave: the limit less the use at
// each (a parent's limit holds for all below it). own_level tells whether dir itself has a limit
// file, that is whether dir is a cgroup of this hierarchy.
uint64_t LevelsRoom(const Hierarchy& h, const std::string& mount_point, std::string dir, bool& own_level) {
  uint64_t room = kNoLimit;
  for (bool* level = &own_level;; level = nullptr) {
    // The use is read only under a limit: most levels have none, and each file costs a few
    // microseconds of the kernel's.
    uint64_t limit, used;
    if (ReadNumberFile(dir + h.limit_file, limit, level) && limit < kCgroupNoLimit &&
        ReadNumberFile(dir + h.use_file, used))
      room = std::min(room, Room(limit, used));
    if (dir.size() <= mount_point.size()) break;
    dir.resize(dir.rfind('/'));
    if (dir.size() < mount_point.size()) break;
  }
  return room;
}

// What the memory cgroups of the process leave. The memory controller is bound to one hierarchy
// at a time: the older one when the process has a place in it, the unified one otherwise. Its
// levels are looked for first at the usual mount point, which serves when the process's own
// level is there; only otherwise is the mount table read (most of this figure's cost) to find
// the mount and the part of the cgroup's path it holds.
uint64_t CgroupRoom() {
  std::string cgroups;
  if (ReadWholeFile("/proc/self/cgroup", cgroups) != 0) return kNoLimit;
  // "ID:CONTROLLERS:PATH": the unified one has ID 0 and no controllers.
  std::string unified_path, memory_path;
  for (std::string_view line : Split(cgroups, '\n')) {
    size_t first = line.find(':');
    size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    std::string controllers = "," + std::string(line.substr(first + 1, second - first - 1)) + ",";
    std::string path(line.substr(second + 1));
    if (line.compare(0, first, "0") == 0 && controllers == ",," && path.starts_with("/")) unified_path = path;
    if (controllers.find(",memory,") != std::string::npos && path.starts_with("/")) memory_path = path;
  }
  const bool older = !memory_path.empty();
  if (!older && unified_path.empty()) return kNoLimit;
  const Hierarchy& h = older ? kMemoryController : kUnified;
  const std::string& own = older ? memory_path : unified_path;

  bool own_level = false;
  const uint64_t usual = LevelsRoom(h, h.usual_mount, h.usual_mount + (own == "/" ? "" : own), own_level);
  if (own_level) return usual;

  std::string mounts;
  if (ReadWholeFile("/proc/self/mountinfo", mounts) != 0) return kNoLimit;
  uint64_t room = kNoLimit;
  // mountinfo: ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER_OPTIONS
  for (std::string_view line : Split(mounts, '\n')) {
    // Only cgroup mounts matter; most lines are others, and cutting each into fields was most
    // of the cost of reading the table.
    if (line.find(" - cgroup") == std::string_view::npos) continue;
    std::vector<std::string_view> f = Split(line, ' ');
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 3 >= f.size() || !h.is_mount(f[dash + 1], f[dash + 3])) continue;
    // The cgroup's directory: its path below the mount's root, under the mount point.
    std::string path = own;
    const std::string_view root = f[3];
    if (root != "/") {
      if (path.compare(0, root.size(), root) != 0) continue;
      path = path.substr(root.size());
    }
    const std::string mount_point(f[4]);
    room = std::min(room, LevelsRoom(h, mount_point, mount_point + (path == "/" ? "" : path), own_level));
  }
  return room;
}

// MemAvailable counts what can be had without swapping, page cache included.
uint64_t HostAvailable() {
  std::string meminfo;
  uint64_t bytes;
  if (ReadWholeFile("/proc/meminfo", meminfo) == 0 && KilobyteField(meminfo, "MemAvailable:", bytes)) return bytes;
  struct sysinfo si;
  if (sysinfo(&si) != 0) return 0;
  return static_cast<uint64_t>(si.freeram + si.bufferram) * si.mem_unit;
}

// What this process could allocate: the machine's available memory, bounded by the process's
// own resource limits and by its memory cgroups, so that a program run under a limit shows
// that limit's room and not the host's. Worked out once, at the first figure asked for: the
// start-up asks for both figures a moment apart, and each working-out reads /proc/meminfo,
// /proc/self/cgroup and a file or two for every level of the cgroups, which twice over was a
// good part of a short run's cost.
uint64_t OwnRoom() {
  static const uint64_t room = std::min({HostAvailable(), ResourceLimitRoom(), CgroupRoom()});
  return room;
}

}  // namespace

uint64_t FreeMemoryBytes() { return OwnRoom(); }

// Linux hands out memory on demand and overcommits, so the largest block that can be had in
// one piece is bounded only by the same limits: the start-up check fails only when they leave
// less than it needs.
uint64_t LargestFreeBlockBytes() { return OwnRoom(); }

int ReadWholeFile(const std::string& path, std::string& contents) {
  contents.clear();
  int fd;
  do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  char buffer[65536];
  for (;;) {
    ssize_t r = read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      int err = errno;
      close(fd);
      return err;
    }
    if (r == 0) break;
    contents.append(buffer, static_cast<size_t>(r));
  }
  close(fd);
  return 0;
}

bool CanOpenForReading(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

namespace {

int WriteAll(int fd, std::string_view contents) {
  const char* p = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    ssize_t w = write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    p += w;
    left -= static_cast<size_t>(w);
  }
  return 0;
}

// Rewrites the file where it stands: for a writable file in a folder where no new file may be
// made, which the replace-by-rename cannot serve.
int RewriteInPlace(const std::string& path, std::string_view contents) {
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = WriteAll(fd, contents);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  return err;
}

}  // namespace

int ReplaceFile(const std::string& path, std::string_view contents) {
  // A file its owner made read-only is not replaced behind their back, though the folder would
  // allow the rename: the save fails as writing the file itself would.
  if (access(path.c_str(), W_OK) != 0 && errno != ENOENT) return errno;
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    int err = errno;
    if (err == EACCES || err == EPERM) return RewriteInPlace(path, contents);
    return err;
  }
  // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
  struct stat st;
  mode_t mode;
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  int err = 0;
  if (fchmod(fd, mode) != 0) err = errno;
  if (err == 0) err = WriteAll(fd, contents);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) unlink(temp.c_str());
  return err;
}

}  // namespace platform
