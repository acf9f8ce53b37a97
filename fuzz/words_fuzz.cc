// The word file loader over any bytes, then, when the program would accept what it loaded, a
// few hundred picks, sentences, stories and topic questions over it. The tables must stay
// within their capacities; whatever the file holds, every generator must come back (run with
// -timeout to catch a placeholder loop or an empty category that the load-time check misses),
// and a pick may come out blank only when the nesting bound cut it short.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/state.h"
#include "driver/topic.h"
#include "platform/fake_platform.h"
#include "stories/sentence.h"
#include "stories/story.h"
#include "words/generators.h"
#include "words/random.h"
#include "words/word_file.h"

namespace {

using words::WordCategory;

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckTables() {
  for (int c = 1; c <= words::kWordCategoryCount; ++c) {
    const auto category = static_cast<WordCategory>(c);
    const int count = words::WordCount(category);
    Check(count >= 0 && count <= words::CategoryCapacity(category));
    for (int slot = 1; slot <= count; ++slot) {
      const words::WordText entry = words::WordEntry(category, slot);
      // Blank lines, comments and section lines are never entries.
      Check(!entry.Empty() && entry.First() != ' ' && entry.First() != ';' && entry.First() != ':');
    }
    Check(words::WordEntry(category, count + 1).Empty());
  }
}

const std::vector<text::Text255 (*)()> kPicks = words::AllGenerators();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fake::Reset();
  fake::SetExitMode(fake::ExitMode::kThrow);
  words::InitWordUnit();
  const std::string contents(reinterpret_cast<const char*>(data), size);
  text::Diagnostics notes;
  words::LoadWordsFrom(contents, &notes);
  CheckTables();
  bool refused = false;
  for (const text::Diagnostic& note : notes) refused = refused || note.severity == text::Severity::kError;
  // The loader's notes and the start-up check agree on whether the file can be used.
  Check(refused == (words::FirstUnusableCategory() != 0));
  if (refused) return 0;

  // As the start-up leaves things: the topic memory on, a seed (the wrap state is Reset's).
  uint32_t seed = 0;
  for (size_t i = 0; i < size; ++i) seed = seed * 31 + data[i];
  words::SetRandomSeed(seed);
  words::TopicEnabled = true;
  words::TopicNoun = words::PickNoun();

  for (int round = 0; round < 300; ++round) {
    const int cutBefore = words::CutShortPicks();
    const WordCategory category = static_cast<WordCategory>(1 + round % words::kWordCategoryCount);
    if (words::PickWord(category).Empty()) Check(words::CutShortPicks() > cutBefore);
    kPicks[round % kPicks.size()]();
  }
  for (int round = 0; round < 20; ++round) {
    stories::RandomSentence();
    text::Text255 line = "Fine. ";
    stories::TellStory(line, 0);
    driver::ReplyLine = "Fine. ";
    driver::AskTopicQuestion();
    Check(driver::PendingQuestion != driver::NoQuestion);
  }
  return 0;
}
