// Runs the real dorvish binary under a pseudo-terminal or over pipes, for end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "visible.h"

namespace e2e {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The names in a directory, "." and ".." left out, in the order the directory gives them.
inline std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

using testing_support::Visible;

inline bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The settings a new pseudo-terminal starts with: those the program found at its start, which
// every way out must put back exactly.
inline termios FreshTerminalSettings() {
  termios t{};
  int master, slave;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return t;
  tcgetattr(slave, &t);
  close(slave);
  close(master);
  return t;
}

// Keys that end a conversation after any turn: a question the program has just asked refuses
// the first "bye", "yes" then settles it (a settling turn never asks another), and the second
// "bye" leaves. With nothing pending the first "bye" leaves and the rest is never read.
constexpr const char* kLeave = "bye\ryes\rbye\r";

// A fresh working directory holding the shipped Dorvish.Nam and Dorvish.dat; removed at the end.
class WorkDir {
 public:
  WorkDir() {
    char tmpl[] = "/tmp/dorvish-e2e-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
      ADD_FAILURE() << "cannot make a working directory: " << std::strerror(errno);
      return;
    }
    path_ = tmpl;
    WriteFile(path_ + "/Dorvish.Nam", ReadFile(std::string(DORVISH_DATA_DIR) + "/Dorvish.Nam"));
    WriteFile(path_ + "/Dorvish.dat", ReadFile(std::string(DORVISH_DATA_DIR) + "/Dorvish.dat"));
  }
  // A directory that cannot be removed fails the test: it would be left behind in /tmp.
  ~WorkDir() {
    if (path_.empty()) return;
    std::error_code err;
    std::filesystem::remove_all(path_, err);
    if (err) ADD_FAILURE() << "cannot remove " << path_ << ": " << err.message();
  }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes the bytes to a child's input as far as it takes them. A program that has already
// ended (a refused file, too little memory) has closed its input: the write then fails with
// EPIPE instead of killing the whole test binary with SIGPIPE, silently, its output unflushed.
inline void WriteToChild(int fd, const std::string& bytes) {
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  sigaction(SIGPIPE, &saved, nullptr);
}

// One run of the program. Under a pty the test sees exactly what a terminal user sees.
class Session {
 public:
  enum class Mode { kTerminal, kPipe };

  ~Session() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int st;
      waitpid(pid_, &st, 0);
    }
    if (fd_ >= 0) close(fd_);
    if (in_fd_ >= 0 && in_fd_ != fd_) close(in_fd_);
  }

  // Standard error of the next Start goes to this file (default: the test's own).
  void RedirectErrorsTo(const std::string& path) { stderr_path_ = path; }
  // Standard error of the next Start goes where its standard output goes, into Output().
  void ErrorsToOutput() { child_.errors_to_output = true; }
  // The next Start runs setup in the child, in dir, just before the program (a limit, a cgroup
  // to join); setup may end the child with a status of its own.
  void BeforeExec(std::function<void()> setup) { child_.before_exec = std::move(setup); }
  // The next Start gives the program these arguments (default: none).
  void Arguments(std::vector<std::string> args) { child_.args = std::move(args); }
  // The next Start runs the program under this limit on the size of the files it writes.
  void LimitFileSize(rlim_t bytes) { child_.file_size_limit = bytes; }
  // The next Start runs the program as this user and group (the test must be root).
  void RunAs(uid_t uid, gid_t gid) {
    child_.uid = uid;
    child_.gid = gid;
    child_.switch_user = true;
  }

  // Starts the binary (default: the one just built) with dir as its working directory.
  void Start(const std::string& dir, Mode mode = Mode::kTerminal, const std::string& binary = DORVISH_BINARY) {
    mode_ = mode;
    started_ = std::chrono::steady_clock::now();
    if (mode == Mode::kTerminal) {
      struct winsize ws {};
      ws.ws_row = 24;
      ws.ws_col = 80;
      int master;
      pid_ = forkpty(&master, nullptr, nullptr, &ws);
      if (pid_ == 0) Exec(dir, binary);
      fd_ = master;
      in_fd_ = master;
    } else {
      int to_child[2], from_child[2];
      if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
      pid_ = fork();
      if (pid_ == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        close(to_child[0]);
        close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        Exec(dir, binary);
      }
      close(to_child[0]);
      close(from_child[1]);
      in_fd_ = to_child[1];
      fd_ = from_child[0];
    }
  }

  // Sends bytes as if typed.
  void Type(const std::string& keys) { WriteToChild(in_fd_, keys); }

  // Closes our end of the program's standard output (pipe mode only): its next write fails.
  void CloseOutput() {
    if (mode_ == Mode::kPipe && fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }

  // Ends the input (pipe mode only).
  void CloseInput() {
    if (mode_ == Mode::kPipe && in_fd_ >= 0) {
      close(in_fd_);
      in_fd_ = -1;
    }
  }

  // Reads output until it holds needle after position `from` (default: after what earlier
  // waits consumed), or the time runs out, or the program ends. True when found.
  bool WaitFor(const std::string& needle, int timeout_ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t at = output_.find(needle, consumed_);
      if (at != std::string::npos) {
        consumed_ = at + needle.size();
        return true;
      }
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
    }
  }

  // Waits for the prompt that ends the screen after the next answer: two line ends and ">".
  bool WaitForPrompt(int timeout_ms = 5000) { return WaitFor("\r\n\r\n>", timeout_ms); }

  // Reads everything until the program closes its output, then reaps it. Returns the exit
  // status, or 128 + the signal number when a signal ended it, or -1 on a time-out.
  int Finish(int timeout_ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (!ReadSome(static_cast<int>(left))) break;
    }
    return Reap(deadline);
  }

  // Waits for the program to end without reading its output.
  int Wait(int timeout_ms = 5000) {
    return Reap(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms));
  }

  // Waits until the program is stopped (true) or the time runs out.
  bool WaitStopped(int timeout_ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(st)) return true;
      usleep(2000);
    }
    return false;
  }

  // CPU time the ended program used, and how long it ran (from Start to its end being seen).
  double CpuSeconds() const {
    return usage_.ru_utime.tv_sec + usage_.ru_stime.tv_sec + (usage_.ru_utime.tv_usec + usage_.ru_stime.tv_usec) / 1e6;
  }
  std::chrono::steady_clock::time_point EndedAt() const { return ended_; }

  const std::string& Output() const { return output_; }
  std::string Transcript() const { return Visible(output_); }
  pid_t Pid() const { return pid_; }
  int MasterFd() const { return fd_; }

 private:
  // How the child is set up before the program starts in it.
  struct ChildSetup {
    rlim_t file_size_limit = RLIM_INFINITY;
    bool switch_user = false;
    uid_t uid = 0;
    gid_t gid = 0;
    bool errors_to_output = false;
    std::function<void()> before_exec;
    std::vector<std::string> args;
  };

  [[noreturn]] void Exec(const std::string& dir, const std::string& binary) const {
    if (chdir(dir.c_str()) != 0) _exit(120);
    struct rlimit no_core {
      0, 0
    };
    setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT tests must not leave core files behind
    if (!stderr_path_.empty()) {
      int fd = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 2);
    }
    if (child_.errors_to_output) dup2(1, 2);
    if (child_.switch_user && (setgroups(0, nullptr) != 0 || setgid(child_.gid) != 0 || setuid(child_.uid) != 0)) {
      _exit(122);
    }
    if (child_.file_size_limit != RLIM_INFINITY) {
      struct rlimit fsize {
        child_.file_size_limit, child_.file_size_limit
      };
      setrlimit(RLIMIT_FSIZE, &fsize);
    }
    if (child_.before_exec) child_.before_exec();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : child_.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(121);
  }

  // Reads what is available within timeout_ms. False when nothing more will come.
  bool ReadSome(int timeout_ms) {
    if (fd_ < 0) return false;
    struct pollfd p {
      fd_, POLLIN, 0
    };
    int r = poll(&p, 1, timeout_ms);
    if (r <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;  // EIO on a pty whose child has gone
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }

  int Reap(std::chrono::steady_clock::time_point deadline) {
    if (pid_ <= 0) return -1;
    int st = 0;
    for (;;) {
      pid_t r = wait4(pid_, &st, WNOHANG, &usage_);
      if (r == pid_) {
        ended_ = std::chrono::steady_clock::now();
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      usleep(2000);
    }
    pid_ = -1;
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
  }

  Mode mode_ = Mode::kTerminal;
  pid_t pid_ = -1;
  int fd_ = -1;
  int in_fd_ = -1;
  std::string output_;
  size_t consumed_ = 0;
  std::string stderr_path_;
  ChildSetup child_;
  struct rusage usage_ {};
  std::chrono::steady_clock::time_point started_, ended_;
};

// Starts a session in dir and types the answers to the name questions (default: confirm the
// remembered name), leaving it at the first prompt of the conversation.
inline void StartAtFirstPrompt(Session& s, const WorkDir& dir, Session::Mode mode = Session::Mode::kTerminal,
                               const std::string& answers = "yes\r") {
  s.Start(dir.Path(), mode);
  size_t from = 0;
  for (;;) {
    ASSERT_TRUE(s.WaitFor(">>")) << s.Transcript();
    size_t end = answers.find('\r', from);
    s.Type(answers.substr(from, end + 1 - from));
    from = end + 1;
    if (from >= answers.size()) break;
  }
  ASSERT_TRUE(s.WaitForPrompt()) << s.Transcript();
}

// What a command run to its end left: its exit status (-1 when it did not exit) and what it
// wrote to standard output and standard error, kept apart.
struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs binary with the arguments in dir, its standard input empty, and waits for its end.
inline CommandRun RunCommand(const std::string& dir, const std::string& binary, const std::vector<std::string>& args) {
  const std::string out_path = dir + "/.out";
  const std::string err_path = dir + "/.err";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(121);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(122);
  }
  CommandRun run;
  int st = 0;
  if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) run.status = WEXITSTATUS(st);
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return run;
}

}  // namespace e2e
