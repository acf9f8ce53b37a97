// The start-up's free-memory figure is what the program itself could allocate: run under a
// resource limit or in a memory cgroup with a limit, it shows that limit's room, not the
// host's free memory. And however little memory it is given, the program ends with a report,
// never by an abort.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "e2e/session.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

struct LimitedRun {
  int status = -1;     // the exit status, 128 + n after signal n, -1 when it did not end in time
  std::string output;  // standard output and standard error together
};

// Runs the program in dir on a short conversation, after setup ran in the child.
LimitedRun RunLimited(const std::string& dir, const std::function<void()>& setup) {
  e2e::Session s;
  s.ErrorsToOutput();
  s.BeforeExec(setup);
  s.Start(dir, e2e::Session::Mode::kPipe);
  s.Type("yes\nbye\n");
  s.CloseInput();
  LimitedRun run;
  run.status = s.Finish(10000);
  run.output = s.Output();
  return run;
}

// The figure of the "Mem-Free: " line, or 0 when there is none.
uint64_t MemFree(const std::string& output) {
  std::smatch m;
  if (!std::regex_search(output, m, std::regex("\r\nMem-Free: ([0-9]+)\r\n"))) return 0;
  return std::stoull(m[1]);
}

class MemoryLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than these limits allow";
#endif
  }
  e2e::WorkDir dir_;
};

// Each limit well above what the program uses: the figure is below the limit and above half
// of it (the program itself takes a few MiB).
TEST_F(MemoryLimitTest, ResourceLimitsBoundTheFigure) {
  const struct {
    const char* name;
    int resource;
    uint64_t limit;
  } cases[] = {
      {"RLIMIT_AS", RLIMIT_AS, 256 * kMiB},
      {"RLIMIT_AS", RLIMIT_AS, 64 * kMiB},
      {"RLIMIT_DATA", RLIMIT_DATA, 64 * kMiB},
  };
  for (const auto& c : cases) {
    LimitedRun run = RunLimited(dir_.Path(), [&] {
      struct rlimit rl {
        c.limit, c.limit
      };
      if (setrlimit(c.resource, &rl) != 0) _exit(122);
    });
    uint64_t figure = MemFree(run.output);
    std::printf("%s %llu MiB: Mem-Free %llu (%.1f MiB)\n", c.name, static_cast<unsigned long long>(c.limit / kMiB),
                static_cast<unsigned long long>(figure), static_cast<double>(figure) / kMiB);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << e2e::Visible(run.output);
    EXPECT_LT(figure, c.limit) << c.name;
    EXPECT_GT(figure, c.limit / 2) << c.name;
  }
}

// A memory cgroup of its own with a 64 MiB limit (as root, where this machine lets one be
// made): the figure is that limit's room.
TEST_F(MemoryLimitTest, CgroupLimitBoundsTheFigure) {
  if (geteuid() != 0) GTEST_SKIP() << "making a cgroup needs root";
  // The unified hierarchy's root, or the older memory controller's own cgroup of this process.
  std::string made;
  std::string limit_file;
  std::string name = "dorvish-memtest-" + std::to_string(getpid());
  for (const char* root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
    std::string dir = std::string(root) + "/" + name;
    if (!e2e::Exists(std::string(root) + "/cgroup.subtree_control") || mkdir(dir.c_str(), 0755) != 0) continue;
    if (e2e::Exists(dir + "/memory.max")) {
      made = dir;
      limit_file = "/memory.max";
      break;
    }
    rmdir(dir.c_str());
  }
  if (made.empty()) {
    std::string self = e2e::ReadFile("/proc/self/cgroup");
    std::smatch m;
    if (std::regex_search(self, m, std::regex("(^|\n)[0-9]+:([^:\n]*,)?memory(,[^:\n]*)?:([^\n]*)"))) {
      std::string dir = "/sys/fs/cgroup/memory" + std::string(m[4] == "/" ? "" : m[4].str()) + "/" + name;
      if (mkdir(dir.c_str(), 0755) == 0) {
        made = dir;
        limit_file = "/memory.limit_in_bytes";
      }
    }
  }
  if (made.empty()) GTEST_SKIP() << "no memory cgroup can be made here";
  {
    std::ofstream limit(made + limit_file);
    limit << 64 * kMiB;
  }
  std::string procs = made + "/cgroup.procs";
  LimitedRun run = RunLimited(dir_.Path(), [&] {
    int fd = open(procs.c_str(), O_WRONLY);
    if (fd < 0 || write(fd, "0\n", 2) != 2) _exit(123);
    close(fd);
  });
  // The cgroup goes once the exited child has left it, which may take the kernel a moment.
  for (int tries = 0; rmdir(made.c_str()) != 0 && errno == EBUSY && tries < 100; ++tries) usleep(10000);
  EXPECT_FALSE(e2e::Exists(made)) << made << " is left behind";
  if (run.status == 123) GTEST_SKIP() << "this machine does not let a process join " << made;
  uint64_t figure = MemFree(run.output);
  std::printf("memory cgroup %s limited to 64 MiB: Mem-Free %llu (%.1f MiB)\n", made.c_str(),
              static_cast<unsigned long long>(figure), static_cast<double>(figure) / kMiB);
  EXPECT_EQ(run.status, 0) << e2e::Visible(run.output);
  EXPECT_LT(figure, 64 * kMiB);
  EXPECT_GT(figure, 32 * kMiB);
}

// Address-space limits in small steps across the range where start-up runs out of memory:
// each run converses or ends with one of the reports, never by a signal (a failed allocation
// used to abort the program, also in the keyword tables' set-up before main).
TEST_F(MemoryLimitTest, TooLittleMemoryEndsWithAReport) {
  int ended[4] = {};  // conversed, "Insufficient memory", "out of memory", the loader's refusal
  for (uint64_t limit = 2 * kMiB; limit <= 6 * kMiB; limit += 16 * 1024) {
    LimitedRun run = RunLimited(dir_.Path(), [&] {
      struct rlimit rl {
        limit, limit
      };
      if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(122);
    });
    const std::string where = "RLIMIT_AS " + std::to_string(limit / 1024) + " KiB\n" + e2e::Visible(run.output);
    switch (run.status) {
      case 0: ++ended[0]; break;
      case 1:
        ++ended[1];
        EXPECT_NE(run.output.find("Insufficient memory, need "), std::string::npos) << where;
        break;
      case 12:
        ++ended[2];
        EXPECT_NE(run.output.find("dorvish: out of memory: Cannot allocate memory (error 12)\n"), std::string::npos)
            << where;
        break;
      case 127: ++ended[3]; break;  // the dynamic loader could not map libc: before the program
      default:
        ADD_FAILURE() << "status " << run.status << " (128 + n: ended by signal n; -1: no end in time) under " << where;
    }
  }
  std::printf("conversed %d, Insufficient memory %d, out of memory %d, loader refused %d\n", ended[0], ended[1],
              ended[2], ended[3]);
  EXPECT_GT(ended[0], 0);
}

}  // namespace
