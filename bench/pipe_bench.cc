// The real program end to end: a scripted conversation over pipes against the floor program,
// the time from start to the first prompt, a whole short run against the floor of its work,
// and peak resident memory at two conversation lengths. Prints one "key value" line per figure
// for bench/run to put into its table.
//   dorvish_pipe_bench [--lines N] [--runs N] [--startup-runs N] [--whole-runs N] [--rss-turns N,N]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "lines.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double seconds = 0;         // from fork to the output's end and the child reaped
  double prompt_seconds = 0;  // from fork to the first ">>" (the name question's prompt)
  double cpu_seconds = 0;     // the child's user and system time
  long long out_bytes = 0;
  long max_rss_kb = 0;
  int status = -1;
};

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The conversation of `turns` lines as a script feeds it over a pipe: LF line ends, the name
// confirmed, then BYE, and an answer each time the program will not let go yet. Made a piece
// at a time as the pipe takes it: a harness holding megabytes of script when it forks would
// have them counted in the child's peak memory.
struct Script {
  int turns = 0;       // lines of conversation; -1: no input at all
  int made = -1;       // lines made so far; -1 before the name answer
  std::string piece;   // made and not yet written
  size_t written = 0;  // of piece
};

Script ScriptOf(int turns) {
  Script script;
  script.turns = turns;
  return script;
}

// Refills script.piece when it has all been written; false when the script is done.
bool MoreScript(Script& script) {
  if (script.written < script.piece.size()) return true;
  script.piece.clear();
  script.written = 0;
  constexpr size_t n = sizeof bench::kScriptLines / sizeof bench::kScriptLines[0];
  constexpr int kLeavingRounds = 10;
  while (script.piece.size() < 4096 && script.made < script.turns + kLeavingRounds) {
    if (script.made < 0) script.piece += "yes\n";
    else if (script.made < script.turns)
      (script.piece += bench::kScriptLines[static_cast<size_t>(script.made) % n]) += '\n';
    else script.piece += "bye\nyes\n";
    ++script.made;
  }
  return !script.piece.empty();
}

enum class Output { kRead, kStopAtPrompt, kDiscard };

// Runs argv in dir with input on a pipe and the output on another, read and counted as it
// comes. With kStopAtPrompt the input is closed as soon as the first prompt shows; with
// kDiscard the output goes to /dev/null, so that no reader's wake-ups are timed with the run.
Run RunOnce(const std::string& dir, const std::vector<std::string>& argv, Script input, Output output = Output::kRead) {
  const bool stop_at_prompt = output == Output::kStopAtPrompt;
  Run run;
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) return run;
  auto t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], 0);
    if (output == Output::kDiscard) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, from_child[1]);
      close(null);
    }
    dup2(from_child[1], 1);
    close(to_child[0]);
    close(to_child[1]);
    close(from_child[0]);
    close(from_child[1]);
    if (chdir(dir.c_str()) != 0) _exit(120);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(121);
  }
  close(to_child[0]);
  close(from_child[1]);
  int in = to_child[1];
  int out = from_child[0];
  fcntl(in, F_SETFL, O_NONBLOCK);
  auto close_input = [&in] {
    if (in >= 0) close(in);
    in = -1;
  };
  if (input.turns < 0 && !stop_at_prompt) close_input();
  if (output == Output::kDiscard) {
    // Nothing to read: the whole script goes at once (a short one fits the pipe), then the end.
    while (in >= 0 && MoreScript(input)) {
      ssize_t w = write(in, input.piece.data() + input.written, input.piece.size() - input.written);
      if (w < 0 && errno != EAGAIN) break;
      if (w > 0) input.written += static_cast<size_t>(w);
    }
    close_input();
  }
  char previous = 0;
  char buffer[65536];
  while (out >= 0) {
    struct pollfd p[2] = {{out, POLLIN, 0}, {in, POLLOUT, 0}};
    bool writing = in >= 0 && !stop_at_prompt;
    if (poll(p, writing ? 2 : 1, 30000) <= 0) break;
    if (writing && (p[1].revents & (POLLOUT | POLLERR))) {
      ssize_t w = write(in, input.piece.data() + input.written, input.piece.size() - input.written);
      if (w > 0) input.written += static_cast<size_t>(w);
      // The program leaves when the conversation ends, before reading all of the script.
      if ((w < 0 && errno != EAGAIN) || !MoreScript(input)) close_input();
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t r = read(out, buffer, sizeof buffer);
      if (r <= 0) {
        close(out);
        out = -1;
        break;
      }
      for (ssize_t i = 0; i < r && run.prompt_seconds == 0; ++i) {
        if (previous == '>' && buffer[i] == '>') {
          run.prompt_seconds = Since(t0);
          if (stop_at_prompt) close_input();
        }
        previous = buffer[i];
      }
      run.out_bytes += r;
    }
  }
  close_input();
  if (out >= 0) close(out);
  int st = 0;
  struct rusage ru {};
  wait4(pid, &st, 0, &ru);
  run.seconds = Since(t0);
  run.max_rss_kb = ru.ru_maxrss;
  run.cpu_seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                    static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
  run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string MakeWorkDir() {
  char tmpl[] = "/tmp/dorvish-bench-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  for (const char* name : {"Dorvish.Nam", "Dorvish.dat"}) {
    std::ifstream src(std::string(DORVISH_DATA_DIR) + "/" + name, std::ios::binary);
    std::ofstream dst(dir + "/" + name, std::ios::binary);
    dst << src.rdbuf();
  }
  return dir;
}

// A normal end (0) or the script running out while a question was still pending (255).
bool Converses(const Run& r) { return r.status == 0 || r.status == 255; }

}  // namespace

int main(int argc, char** argv) {
  int lines = 10000, runs = 5, startup_runs = 50, whole_runs = 200, rss_small = 1000, rss_large = 100000;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--lines") lines = std::atoi(argv[i + 1]);
    else if (flag == "--runs") runs = std::atoi(argv[i + 1]);
    else if (flag == "--startup-runs") startup_runs = std::atoi(argv[i + 1]);
    else if (flag == "--whole-runs") whole_runs = std::atoi(argv[i + 1]);
    else if (flag == "--rss-turns") std::sscanf(argv[i + 1], "%d,%d", &rss_small, &rss_large);
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string dir = MakeWorkDir();
  const std::string program = DORVISH_BINARY;
  const std::string floor = DORVISH_FLOOR_BINARY;
  const std::string run_floor = DORVISH_RUN_FLOOR_BINARY;
  int failures = 0;

  // End to end over a pipe, the program and the floor side by side, alternating.
  const Script script = ScriptOf(lines);
  const Script none = ScriptOf(-1);
  Run first = RunOnce(dir, {program}, script);
  if (!Converses(first)) {
    std::fprintf(stderr, "the program ended with status %d on the scripted conversation\n", first.status);
    ++failures;
  }
  std::vector<double> program_s, floor_s, program_cpu_s, floor_cpu_s;
  long long bytes = first.out_bytes;
  for (int r = 0; r < runs; ++r) {
    Run p = RunOnce(dir, {program}, script);
    Run f = RunOnce(dir, {floor, std::to_string(bytes)}, script);
    if (!Converses(p) || f.status != 0 || f.out_bytes != bytes) ++failures;
    program_s.push_back(p.seconds);
    floor_s.push_back(f.seconds);
    program_cpu_s.push_back(p.cpu_seconds);
    floor_cpu_s.push_back(f.cpu_seconds);
  }
  std::printf("pipe_lines %d\npipe_out_bytes %lld\npipe_status %d\n", lines, bytes, first.status);
  std::printf("pipe_program_ms %.3f\npipe_floor_ms %.3f\n", Median(program_s) * 1e3, Median(floor_s) * 1e3);
  std::printf("pipe_program_cpu_ms %.3f\npipe_floor_cpu_ms %.3f\n", Median(program_cpu_s) * 1e3,
              Median(floor_cpu_s) * 1e3);

  // Start-up to the first prompt; the input is then closed and the program ends (255).
  std::vector<double> startup_s;
  for (int r = 0; r < startup_runs; ++r) {
    Run s = RunOnce(dir, {program}, none, Output::kStopAtPrompt);
    if (s.prompt_seconds == 0) ++failures;
    startup_s.push_back(s.prompt_seconds);
  }
  // The same for the floor writing two prompt characters: what starting any process costs.
  std::vector<double> floor_startup_s;
  for (int r = 0; r < startup_runs; ++r) floor_startup_s.push_back(RunOnce(dir, {floor, "2"}, none).prompt_seconds);
  std::printf("startup_runs %d\nstartup_median_ms %.3f\nstartup_floor_median_ms %.3f\n", startup_runs,
              Median(startup_s) * 1e3, Median(floor_startup_s) * 1e3);

  // A whole short run, the name confirmed and then BYE, against the floor that does the same
  // unavoidable work; the output goes to /dev/null, and the two alternate so that both see the
  // same machine.
  const Script yes_bye = ScriptOf(0);
  Run whole = RunOnce(dir, {program}, yes_bye);
  if (whole.status != 0) {
    std::fprintf(stderr, "the program ended with status %d on yes and bye\n", whole.status);
    ++failures;
  }
  std::vector<double> whole_s, whole_floor_s;
  for (int r = 0; r < whole_runs; ++r) {
    Run p = RunOnce(dir, {program}, yes_bye, Output::kDiscard);
    Run f = RunOnce(dir, {run_floor, std::to_string(whole.out_bytes)}, yes_bye, Output::kDiscard);
    if (p.status != 0 || f.status != 0) ++failures;
    whole_s.push_back(p.seconds);
    whole_floor_s.push_back(f.seconds);
  }
  // The floor's byte count, checked once over a pipe.
  if (RunOnce(dir, {run_floor, std::to_string(whole.out_bytes)}, yes_bye).out_bytes != whole.out_bytes) ++failures;
  std::printf("whole_runs %d\nwhole_out_bytes %lld\nwhole_median_ms %.3f\nwhole_floor_median_ms %.3f\n", whole_runs,
              whole.out_bytes, Median(whole_s) * 1e3, Median(whole_floor_s) * 1e3);

  // Peak resident memory, short and long conversations.
  Run small = RunOnce(dir, {program}, ScriptOf(rss_small));
  Run large = RunOnce(dir, {program}, ScriptOf(rss_large));
  Run floor_rss = RunOnce(dir, {floor, "0"}, none);
  if (!Converses(small) || !Converses(large)) ++failures;
  std::printf("rss_small_turns %d\nrss_small_kb %ld\nrss_large_turns %d\nrss_large_kb %ld\nrss_floor_kb %ld\n",
              rss_small, small.max_rss_kb, rss_large, large.max_rss_kb, floor_rss.max_rss_kb);
  std::printf("failures %d\n", failures);

  std::string cleanup = "rm -rf '" + dir + "'";
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
  return failures == 0 ? 0 : 1;
}
