// The scripted platform's Reset stands in for starting a new process: whatever one test leaves
// in a module must be gone for the next, in any order and any subset of tests.
#include <string>

#include "aiunit/engine.h"
#include "console/console.h"
#include "console/wrap.h"
#include "driver/state.h"
#include "fatal/fatal.h"
#include "responder/keyword.h"
#include "responder/knowledge.h"
#include "test_support.h"
#include "words/generators.h"
#include "words/random.h"
#include "words/word_file.h"
#include "words/word_fixture.h"

namespace {

// One piece of state that could leak. The functions are plain pointers, so the lambdas below
// cannot capture anything: all they share goes through the modules and the script.
struct Case {
  const char* name;
  void (*leave)();           // what an earlier test might leave behind
  std::string (*observe)();  // what a later test would see of it
};

// Each observe must return text that would differ if the state set by its leave had survived;
// otherwise the case passes without checking anything.
const Case kCases[] = {
    {"the console's current line comes back after a stop", [] { console::WriteText("leftover"); },
     [] {
       // The stop comes before the first key, so ReadLine meets it at once and then gets the
       // return that ends the line. Anything left in the current line would show up in the output.
       fake::ResumeAfterStopAt(0);
       fake::SetInput("\r");
       console::ReadLine(10);
       return fake::Output();
     }},
    {"the fatal report's open line", [] { console::WriteText("half a line"); },
     [] {
       // Drops the text written so far but not what the modules remember of it, so only the report
       // itself is compared.
       fake::ClearOutput();
       fatal::WriteFatalReport("x", 5);
       return fake::Output();
     }},
    {"a failed output",
     [] {
       // Both halves of a failure are left behind: the script refuses the next byte, and the fatal
       // module is told of the same error number.
       fake::FailOutputAfter(0, 5);
       fatal::NoteOutputByte('a', 5);
     },
     [] {
       console::WriteText("a");
       fatal::WriteFatalReport("x", 5);
       return fake::Output();
     }},
    {"the wrap column, width and last character",
     [] {
       console::WrapWidth = 10;
       console::WriteWrapped("one two three four.");
     },
     [] {
       // 32 letters with 31 spaces between them make 63 characters, far past a leftover width of
       // 10, so the breaks would move.
       console::WriteWrapped("a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f");
       return fake::Output();
     }},
    {"the loaded word file", [] { words::LoadWordsFrom(word_fixture::OneOfEach(), nullptr); },
     [] { return std::to_string(words::WordCount(words::WordCategory::Noun)) + words::WordFileName.Str(); }},
    {"the topic and the seed mixing",
     [] {
       // The words are loaded first so that PickNoun has a noun to pick while topics are on.
       words::LoadWordsFrom(word_fixture::OneOfEach(), nullptr);
       words::TopicEnabled = true;
       words::PickNoun();
       words::StirRandomSeed();
     },
     [] {
       // Joined into one string, so a leftover in a single one of the values is enough to fail the
       // case.
       return words::TopicNoun.Str() + std::to_string(words::TopicEnabled) + std::to_string(words::StirCounter) +
              std::to_string(words::StirSaved) + std::to_string(words::CutShortPicks());
     }},
    {"the seed and scripted draws",
     [] {
       words::SetRandomSeed(99);
       // None of the three draws is used here, so all of them are there to leak.
       words::ScriptDraws({1, 2, 3});
     },
     [] { return std::to_string(words::ScriptedDrawsLeft()) + " " + std::to_string(words::Random(1000)); }},
    {"the loaded keyword file", [] { responder::LoadKnowledgeFrom("HELLO\r\n!\r\nHi yourself.\r\n.\r\n", nullptr); },
     [] {
       text::Text255 line = "HELLO";
       // Starts from a known text, so that a reply left untouched reads the same in both runs.
       text::Text255 reply = "default";
       responder::KeywordReply(line, reply);
       return reply.Str() + std::to_string(responder::KeywordCount) + std::to_string(responder::GroupCount());
     }},
    {"the engine's names, line and reply history",
     [] {
       aiunit::EngineName = "Zed";
       aiunit::EngineUserName = "Ann";
       aiunit::EngineInput = "hello";
       aiunit::EngineRespond();
     },
     [] {
       return aiunit::EngineName.Str() + "|" + aiunit::EngineUserName.Str() + "|" + aiunit::EngineInput.Str() + "|" +
              aiunit::EngineReply.Str();
     }},
    {"the conversation state",
     [] {
       driver::InputLine = "hi";
       driver::ReplyLine = "Hi. ";
       driver::QuitRequested = true;
       driver::PendingQuestion = driver::YesNoQuestion;
       driver::QuestionText = "Well?";
       driver::InputSpeaksOfCrisis = true;
     },
     [] {
       return driver::InputLine.Str() + "|" + driver::ReplyLine.Str() + "|" + std::to_string(driver::QuitRequested) +
              std::to_string(driver::PendingQuestion) + driver::QuestionText.Str() +
              std::to_string(driver::InputSpeaksOfCrisis);
     }},
    {"the input's pauses", [] { fake::PauseInputAt(1); },
     [] {
       // The hex escape ends at 1b because x is not a hex digit: the keys are escape, x and
       // return.
       fake::SetInput("\x1bx\r");
       return console::ReadLine(10).Str();
     }},
};

// Compares what observe sees in a clean state with what it sees after leave and a Reset. A
// difference means that Reset missed something.
TEST(FakeReset, LeavesNothingOfAnEarlierTest) {
  for (const Case& c : kCases) {
    // The reference must not depend on the case before, whose observe ran last and changed state
    // of its own.
    fake::Reset();
    const std::string fresh = c.observe();
    // Clears what observe itself did, so that leave starts from the clean state too.
    fake::Reset();
    c.leave();
    fake::Reset();
    // A mismatch does not stop the loop, so one run names every leaking case.
    EXPECT_EQ(c.observe(), fresh) << c.name;
  }
  // The last observe has left its traces, which a following test in this process should not meet.
  fake::Reset();
}

}  // namespace
