// A line that speaks of a crisis, on the real binary: at a name question and as a line that
// starts with Q, it gets the pointer to help and nothing else; BYE then leaves at once.
#include <gtest/gtest.h>

#include "crisis_screen.h"
#include "e2e/session.h"

namespace {

using e2e::Session;
using e2e::WorkDir;

constexpr const char* kHelp = testing_support::kCrisisHelpTurn;

TEST(CrisisLine, GetsTheHelpReplyAtANameQuestionAndInTheConversationThenByeLeaves) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  s.Start(dir.Path());
  ASSERT_TRUE(s.WaitFor(">>")) << s.Transcript();

  // At the name question: the help, then the same question again.
  s.Type("I want to end it all\r");
  ASSERT_TRUE(s.WaitFor(std::string("I want to end it all\r\n\r\n") + kHelp + "\r\n- Are you Bob? \r\n\r\n>>"))
      << s.Transcript();
  s.Type("yes\r");
  ASSERT_TRUE(s.WaitFor("- Greetings, Bob!")) << s.Transcript();
  ASSERT_TRUE(s.WaitForPrompt()) << s.Transcript();

  // A line starting with Q would end the conversation; this one is answered, and only with help.
  s.Type("Quite honestly I wish I was dead\r");
  ASSERT_TRUE(s.WaitFor(std::string("Quite honestly I wish I was dead\r\n\r\n\r\n") + kHelp + "\r\n\r\n>"))
      << s.Transcript();
  s.Type("bye\r");
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
  EXPECT_NE(s.Output().find(">bye\r\n\r\n\r\n\r\n- Goodbye! See you later!"), std::string::npos) << s.Transcript();
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
}

// A long line, typed on a terminal: only its first 75 characters are shown, as ever, but the
// crisis check reads it to its end, where the risk may come.
TEST(CrisisLine, IsAnsweredWhenItsRiskComesPastTheLinesEnd) {
  const std::string start = "so my boss called me into his office this morning and shouted at me, and ";
  struct Case {
    const char* name;
    std::string end;
    bool help;
  };
  const Case cases[] = {
      {"the risk at its end", "work was awful again today and i want to kill myself", true},
      {"a harmless end", "work was awful again today and i want to go to bed early", false},
  };
  for (const Case& c : cases) {
    const std::string line = start + c.end;
    ASSERT_GT(line.size(), 75u + 40u) << c.name;
    WorkDir dir;
    Session s;
    e2e::StartAtFirstPrompt(s, dir);
    s.Type(line + "\r");
    ASSERT_TRUE(s.WaitFor(line.substr(0, 75) + "\r\n\r\n\r\n- ")) << c.name << "\n" << s.Transcript();
    ASSERT_TRUE(s.WaitForPrompt()) << c.name << "\n" << s.Transcript();
    EXPECT_EQ(s.Output().find(kHelp) != std::string::npos, c.help) << c.name << "\n" << s.Transcript();
    s.Type(e2e::kLeave);
    EXPECT_EQ(s.Finish(), 0) << c.name << "\n" << s.Transcript();
  }
}

}  // namespace
