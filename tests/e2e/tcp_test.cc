// Conversations over TCP: socat on a loopback port serves the built program, one process per
// connection, the way the serving instructions set it up; the clients end lines with CR LF.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "e2e/session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kBanner1 = "  Dorvish the Artificially Intelligent Gossiping Manic Therapist Chat Program";

// Lines of an ordinary conversation: statements, questions, the engine's commands. None of
// them starts with Q or is BYE, so none ends the conversation.
constexpr const char* kLines[] = {
    "hello there",
    "I feel sad today",
    "What time is it?",
    "TIME",
    "DATE",
    "My mother does not like me",
    "why?",
    "You are a machine!",
    "TIME AND DATE",
    "well, I think I love you",
};

bool SocatInstalled() { return std::system("command -v socat >/dev/null 2>&1") == 0; }

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A port on the loopback interface that nothing listens on right now.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

// socat listening on 127.0.0.1, starting the program in dir for every connection. Each
// program's exit status is appended to dir/exit-statuses, one line per conversation. Or, given
// a socat address, that for every connection (run in dir, with TMPDIR set when given).
class Server {
 public:
  explicit Server(const std::string& dir, const std::string& serve = "", const std::string& tmpdir = "")
      : dir_(dir), serve_(serve), tmpdir_(tmpdir) {}
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st;
      waitpid(pid_, &st, 0);
    }
  }

  // Starts socat on a free port; false when it will not run.
  bool Start() {
    port_ = FreeLoopbackPort();
    std::string listen = "TCP-LISTEN:" + std::to_string(port_) + ",bind=127.0.0.1,reuseaddr,fork,backlog=64";
    std::string serve =
        serve_.empty() ? std::string("SYSTEM:'") + DORVISH_BINARY + "'; echo $? >>exit-statuses" : serve_;
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(120);
      if (!tmpdir_.empty()) setenv("TMPDIR", tmpdir_.c_str(), 1);
      execlp("socat", "socat", listen.c_str(), serve.c_str(), static_cast<char*>(nullptr));
      _exit(121);
    }
    return pid_ > 0;
  }

  // True while socat runs (it ends at once when it cannot listen on its port).
  bool Running() {
    int st;
    return pid_ > 0 && waitpid(pid_, &st, WNOHANG) == 0;
  }

  int Port() const { return port_; }

 private:
  std::string dir_;
  std::string serve_;
  std::string tmpdir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// One caller: a TCP connection and everything it has received.
class Client {
 public:
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }

  // Connects, retrying while the server is still coming up.
  bool Connect(Server& server, int timeout_ms = 10000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline && server.Running()) {
      fd_ = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addr.sin_port = htons(static_cast<uint16_t>(server.Port()));
      if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
      close(fd_);
      fd_ = -1;
      usleep(10000);
    }
    return false;
  }

  void Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t w = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (w <= 0) return;
      done += static_cast<size_t>(w);
    }
  }

  // Reads until what has arrived after the last match holds one of the needles; returns its
  // index, or -1 when the time runs out or the connection closes first.
  int WaitForEither(const std::string& a, const std::string& b, int timeout_ms = 10000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t at_a = received_.find(a, consumed_);
      size_t at_b = b.empty() ? std::string::npos : received_.find(b, consumed_);
      if (at_a != std::string::npos || at_b != std::string::npos) {
        bool first = at_b == std::string::npos || (at_a != std::string::npos && at_a <= at_b);
        consumed_ = first ? at_a + a.size() : at_b + b.size();
        return first ? 0 : 1;
      }
      if (!ReadSome(deadline)) return -1;
    }
  }
  bool WaitFor(const std::string& needle, int timeout_ms = 10000) { return WaitForEither(needle, "", timeout_ms) == 0; }

  // True when the next bytes after the last match are exactly these.
  bool NextIs(const std::string& expected, int timeout_ms = 10000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (received_.size() < consumed_ + expected.size()) {
      if (!ReadSome(deadline)) return false;
    }
    if (received_.compare(consumed_, expected.size(), expected) != 0) return false;
    consumed_ += expected.size();
    return true;
  }

  // Reads until the server closes the connection; false on a time-out.
  bool ReadToEnd(int timeout_ms = 10000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (ReadSome(deadline)) {
    }
    return closed_;
  }

  const std::string& Received() const { return received_; }

 private:
  bool ReadSome(Clock::time_point deadline) {
    if (fd_ < 0 || closed_) return false;
    struct pollfd p {
      fd_, POLLIN, 0
    };
    if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0) return false;
    char buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    received_.append(buf, static_cast<size_t>(n));
    return true;
  }

  int fd_ = -1;
  std::string received_;
  size_t consumed_ = 0;
  bool closed_ = false;
};

// The part of a conversation after the greeting: every line answered, then BYE, answering
// first if the program has a question pending, until it says goodbye and hangs up. Returns
// what went wrong, or the empty text.
std::string TalkAndLeave(Client& c) {
  if (!c.WaitFor("\r\n\r\n>")) return "no prompt after the greeting";
  for (const char* line : kLines) {
    c.Send(std::string(line) + "\r\n");
    // The echo, the line end, the two empty lines of the turn and the answer: a CR LF taken
    // as two line ends would show a second prompt here.
    if (!c.NextIs(std::string(line) + "\r\n\r\n\r\n- ")) return std::string("no answer to ") + line;
    if (!c.WaitFor("\r\n\r\n>")) return std::string("no prompt after the answer to ") + line;
  }
  for (int attempt = 0; attempt < 5; ++attempt) {
    c.Send("bye\r\n");
    int got = c.WaitForEither("- Goodbye! See you later! \r\n\r\n" + std::string(kBanner1) + "\r\n",
                              "Please answer it before leaving.");
    if (got == 0) {
      if (!c.ReadToEnd()) return "the connection stayed open after goodbye";
      const std::string& all = c.Received();
      if (all.size() < 4 || all.compare(all.size() - 4, 4, "\r\n\r\n") != 0) return "unexpected end";
      return std::string();
    }
    if (got < 0 || !c.WaitFor("\r\n\r\n>")) return "no answer to bye";
    c.Send("yes\r\n");
    if (!c.WaitFor("\r\n\r\n>")) return "no prompt after answering the question";
  }
  return "never allowed to leave";
}

// As many callers at once as there are places in problems, each giving a name of its own
// (CallerN) and then talking and leaving; what went wrong and what each received.
void CallAtOnce(Server& server, std::vector<std::string>& problems, std::vector<std::string>& transcripts) {
  std::latch all_connected(static_cast<std::ptrdiff_t>(problems.size()));
  std::vector<std::thread> callers;
  for (size_t i = 0; i < problems.size(); ++i) {
    callers.emplace_back([&, i] {
      Client c;
      std::string name = "Caller" + std::to_string(i);
      bool at_prompt = c.Connect(server) && c.WaitFor("- Are you Bob? \r\n\r\n>>");
      // Nobody goes on until every caller has a program of its own waiting at its prompt.
      all_connected.arrive_and_wait();
      if (!at_prompt) {
        problems[i] = "no name question";
      } else {
        c.Send("no\r\n");
        if (!c.WaitFor("- What is your name then? \r\n\r\n>>")) {
          problems[i] = "no second name question";
        } else {
          c.Send(name + "\r\n");
          if (!c.WaitFor("- Greetings, " + name + "! Whenever")) problems[i] = "no greeting";
          else problems[i] = TalkAndLeave(c);
        }
      }
      transcripts[i] = c.Received();
    });
  }
  for (std::thread& t : callers) t.join();
}

class TcpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SocatInstalled()) GTEST_SKIP() << "socat is not installed";
  }

  // Starts the server, trying another port if the chosen one was taken meanwhile.
  // The server runs in cwd, or in the test's directory when none is given.
  bool StartServer(std::unique_ptr<Server>& server, const std::string& serve = "", const std::string& tmpdir = "",
                   const std::string& cwd = "") {
    for (int attempt = 0; attempt < 5; ++attempt) {
      server = std::make_unique<Server>(cwd.empty() ? dir_.Path() : cwd, serve, tmpdir);
      if (!server->Start()) return false;
      usleep(20000);
      if (server->Running()) return true;
    }
    return false;
  }

  std::vector<std::string> ExitStatuses() {
    std::vector<std::string> lines;
    std::stringstream in(e2e::ReadFile(dir_.File("exit-statuses")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The statuses are written after each connection closes: give the last ones a moment.
  std::vector<std::string> ExitStatusesOnceThere(size_t count) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (ExitStatuses().size() < count && Clock::now() < deadline) usleep(10000);
    return ExitStatuses();
  }

  e2e::WorkDir dir_;
};

TEST_F(TcpTest, WholeConversationWithCrLfLineEnds) {
  std::unique_ptr<Server> server;
  ASSERT_TRUE(StartServer(server));
  Client c;
  ASSERT_TRUE(c.Connect(*server));
  ASSERT_TRUE(c.WaitFor("KIVO ZU-Vure v1.01")) << e2e::Visible(c.Received());
  ASSERT_TRUE(c.WaitFor("\r\n- Are you Bob? \r\n\r\n>>")) << e2e::Visible(c.Received());
  c.Send("yes\r\n");
  ASSERT_TRUE(c.NextIs("yes\r\n\r\n\r\n- Greetings, Bob! Whenever you wish to leave, simply say\r\n"))
      << e2e::Visible(c.Received());
  std::string problem = TalkAndLeave(c);
  EXPECT_EQ(problem, "") << e2e::Visible(c.Received());
  EXPECT_EQ(ExitStatusesOnceThere(1), std::vector<std::string>{"0"});
  EXPECT_EQ(e2e::ReadFile(dir_.File("Dorvish.Nam")), "Bob\r\n");
}

TEST_F(TcpTest, TwentySimultaneousConversationsAllEndCleanly) {
  constexpr int kCallers = 20;
  std::unique_ptr<Server> server;
  ASSERT_TRUE(StartServer(server));
  std::vector<std::string> problems(kCallers);
  std::vector<std::string> transcripts(kCallers);
  CallAtOnce(*server, problems, transcripts);
  for (int i = 0; i < kCallers; ++i)
    EXPECT_EQ(problems[i], "") << "caller " << i << ":\n" << e2e::Visible(transcripts[i]);

  EXPECT_EQ(ExitStatusesOnceThere(kCallers), std::vector<std::string>(kCallers, "0"));
  // All twenty replaced the one name file; it holds one whole name, and no temporary file of
  // theirs is left behind.
  std::string saved = e2e::ReadFile(dir_.File("Dorvish.Nam"));
  bool one_of_them = false;
  for (int i = 0; i < kCallers; ++i) one_of_them |= saved == "Caller" + std::to_string(i) + "\r\n";
  EXPECT_TRUE(one_of_them) << e2e::Visible(saved);
  std::string leftovers = "ls -A '" + dir_.Path() + "' | grep -v -x -e Dorvish.Nam -e Dorvish.dat -e exit-statuses";
  EXPECT_NE(std::system(leftovers.c_str()), 0) << "files left in " << dir_.Path();
}

// The recipe of the serving instructions: the program as a guest, run by socat's EXEC: for
// every connection. Each caller is asked about the templates' name and nobody's answer is
// kept: the templates stay as they were, and no door makes a file or a directory anywhere,
// neither in the working directory nor in TMPDIR.
using TcpDoorTest = TcpTest;

TEST_F(TcpDoorTest, GuestsWriteNothingAnywhere) {
  constexpr int kCallers = 5;
  e2e::WorkDir tmp;
  e2e::WorkDir cwd;
  std::string serve = std::string("EXEC:") + DORVISH_BINARY + " --guest=" + dir_.Path();
  // socat splits the command at spaces.
  if (serve.find(' ', serve.find(' ') + 1) != std::string::npos) GTEST_SKIP() << "the build's path holds a space";
  std::unique_ptr<Server> server;
  ASSERT_TRUE(StartServer(server, serve, tmp.Path(), cwd.Path()));
  std::vector<std::string> problems(kCallers);
  std::vector<std::string> transcripts(kCallers);
  CallAtOnce(*server, problems, transcripts);
  for (int i = 0; i < kCallers; ++i)
    EXPECT_EQ(problems[i], "") << "caller " << i << ":\n" << e2e::Visible(transcripts[i]);

  EXPECT_EQ(e2e::ReadFile(dir_.File("Dorvish.Nam")), "Bob\r\n");
  for (const std::string& d : {dir_.Path(), tmp.Path(), cwd.Path()}) {
    std::string made = "ls -A '" + d + "' | grep -v -x -e Dorvish.Nam -e Dorvish.dat";
    EXPECT_NE(std::system(made.c_str()), 0) << "a door made something in " << d;
  }
}

}  // namespace
