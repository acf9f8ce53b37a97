#include "driver/lifecycle.h"

#include <string>

#include "aiunit/engine.h"
#include "console/console.h"
#include "console/wrap.h"
#include "driver/dispatch.h"
#include "driver/name_file.h"
#include "driver/state.h"
#include "driver/user_input.h"
#include "platform/platform.h"
#include "responder/crisis.h"
#include "responder/knowledge.h"
#include "text/strings.h"
#include "words/generators.h"
#include "words/random.h"
#include "words/word_file.h"

namespace driver {

namespace {

constexpr uint64_t kMemoryNeeded = 40000;

void WriteBanner() {
  console::WriteLine("  Dorvish the Artificially Intelligent Gossiping Manic Therapist Chat Program");
  console::WriteLine(text::Spaces(12) + "v1.00" + "  " + "Talk it over. Type BYE when you have had enough.");
}

// Asks QuestionText and returns the answer. A line that speaks of a crisis is no answer to a
// name question: it is answered as a turn, which gives it the pointer to help, and the
// question comes again.
Text255 ReadNameAnswer() {
  for (;;) {
    console::WriteWrapped("- " + QuestionText + " ");
    console::NewLine();
    console::NewLine();
    console::WriteText(">");
    Text255 answer = ReadUserLine(true);
    if (!responder::SpeaksOfCrisis(answer)) return answer;
    console::NewLine();
    InputLine = answer;
    TakeTurn();
    console::NewLine();
    console::OutColumn = 1;
  }
}

void AskName() {
  QuestionText = "Are you " + aiunit::EngineUserName + "?";
  InputLine = ReadNameAnswer();
  if (!(text::UpperCase(text::LeftStr(text::Trim(InputLine), 3)) == "YES")) {
    console::NewLine();
    console::NewLine();
    console::OutColumn = 1;
    QuestionText = "What is your name then?";
    aiunit::EngineUserName = ReadNameAnswer();
  }
}

// BYE alone or any line starting with Q ends the conversation, except a line that speaks of a
// crisis: that one always goes to the turn, which answers it with the pointer to help.
bool EndsConversation(const Text255& line) {
  if (responder::SpeaksOfCrisis(line)) return false;
  return text::UpperCase(line) == "BYE" || text::UpperChar(line.First()) == 'Q';
}

}  // namespace

int RunProgram() {
  platform::EnterConsoleMode();
  words::InitWordUnit();
  aiunit::EngineInit();
  StartUp();
  MainLoop();
  console::OutColumn = 1;
  ShutDown();
  return 0;
}

void StartUp() {
  // On POSIX this check does not fail: memory is virtual, not handed out in blocks, so the
  // largest block is only what the process's own limits leave, and there is no bound at all
  // without them. It could fail only under a limit set within 40000 bytes of what the process
  // already uses, where the reservation of the tables just below would fail anyway (a fatal
  // ENOMEM). It is kept for a platform that does hand memory out in blocks; the tests reach
  // it through the scripted platform's SetLargestFreeBlock.
  uint64_t largest = platform::LargestFreeBlockBytes();
  if (largest < kMemoryNeeded) {
    console::WriteLine("Insufficient memory, need " + text::Text255(std::to_string(kMemoryNeeded - largest)) +
                       " more bytes.");
    platform::ExitProgram(1);
  }
  responder::ReserveKnowledgeTables();
  words::TopicEnabled = true;
  aiunit::EngineName = "Dorvish";
  words::SeedRandomFromClock();
  console::OutColumn = 1;
  // A guest's templates are read where a conversation of its own reads its files.
  const std::string folder = DataFolder();
  aiunit::EngineUserName = LoadUserName(folder);
  console::NewLine();
  console::NewLine();
  WriteBanner();
  console::NewLine();
  console::WriteLine("Mem-Free: " + text::Text255(std::to_string(platform::FreeMemoryBytes())));
  console::NewLine();
  console::NewLine();
  console::OutColumn = 1;
  console::WrapWidth = 50;
  console::WriteWrapped("Hold on one moment while I do something. I'll be right back. ");
  responder::LoadKnowledge(folder);
  words::LoadWordFile();
  console::WriteWrapped("I'm back. ");
  words::TopicNoun = words::PickNoun();
  console::NewLine();
  console::NewLine();
  QuitRequested = false;
  console::OutColumn = 1;
  console::WrapWidth = 60;
  PendingQuestion = NoQuestion;
  AskName();
  console::OutColumn = 1;
  console::NewLine();
  console::NewLine();
  console::WriteWrapped(
      "- Greetings, " + aiunit::EngineUserName + "! Whenever you wish to leave, simply say \"BYE\". " +
      "But first, what do you want to talk about? Or maybe you " + "should tell me a little about yourself first?");
}

void MainLoop() {
  while (!QuitRequested) {
    console::NewLine();
    console::NewLine();
    InputLine = ReadUserLine(PendingQuestion != NoQuestion);
    console::NewLine();
    InputLine = text::Trim(InputLine);
    console::NewLine();
    if (EndsConversation(InputLine)) {
      QuitRequested = true;
    } else {
      TakeTurn();
    }
  }
}

void ShutDown() {
  console::NewLine();
  console::WriteWrapped("- Goodbye! See you later!");
  console::NewLine();
  console::OutColumn = 1;
  console::NewLine();
  WriteBanner();
  console::NewLine();
  // A guest's name lives as long as the conversation: nothing is written.
  if (!GuestConversation) SaveUserName(aiunit::EngineUserName);
}

}  // namespace driver
