// Every word the generators make from the shipped word file is a real English word: each entry
// is drawn directly with all the forms the inflection rules make of it, and then the sentence
// builder, the stories and the topic questions run over many fixed seeds. A word passes when
// hunspell's American or British dictionary knows it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/state.h"
#include "driver/topic.h"
#include "console/wrap.h"
#include "spelling.h"
#include "stories/names.h"
#include "stories/sentence.h"
#include "stories/story.h"
#include "test_support.h"
#include "words/generators.h"
#include "words/inflect.h"
#include "words/word_file.h"
#include "words/word_fixture.h"

namespace {

using text::Text255;
using words::WordCategory;

// Deliberate coinages the dictionaries do not know, each with the reason it stays. Empty: every
// word the file gives is a dictionary word.
const std::set<std::string> kCoinages = {};

constexpr int kDrawsPerEntry = 6;  // each entry is drawn this often, its placeholders varying
constexpr int kSeeds = 1500;       // seeds of the free run over sentences, stories and questions

class ShippedWordsSpelling : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    words::InitWordUnit();
    words::LoadWordsFrom(testing_support::ShippedFile("ai_words.dat"), nullptr);
    ASSERT_EQ(words::FirstUnusableCategory(), 0);
    words::TopicEnabled = true;
    console::WrapWidth = 70;
    console::OutColumn = 1;
  }

  // Keeps a text a generator returned, or what was printed, with its words and the first text
  // each word was seen in.
  void Keep(const Text255& t) { Keep(t.Str(), returned_); }
  void KeepPrinted(const std::string& s) { Keep(s, printed_); }
  void Keep(const std::string& s, std::set<std::string>& where) {
    for (const std::string& w : spelling::WordsOf(s)) {
      ++words_checked_;
      seen_in_.emplace(w, s);
      where.insert(w);
    }
    texts_ += s;
    texts_ += '\n';
  }

  // A story line is one text of at most 255 characters, and what is appended beyond that is
  // dropped, so a long story can end its middle part in the front of a word. Such a word was
  // printed but never returned, and it is the front of a word that was made elsewhere.
  bool CutShort(const std::string& w) const {
    if (returned_.count(w)) return false;
    const auto next = printed_.upper_bound(w);
    auto starts = [&](const std::set<std::string>& s, std::set<std::string>::const_iterator i) {
      return i != s.end() && i->size() > w.size() && i->compare(0, w.size(), w) == 0;
    };
    return starts(printed_, next) || starts(returned_, returned_.upper_bound(w));
  }

  // Every entry of every category, drawn by its slot, with every form the generators make of
  // what it expands to.
  void DriveEveryEntry() {
    for (int c = 1; c <= words::kWordCategoryCount; ++c) {
      const auto category = static_cast<WordCategory>(c);
      for (int slot = 1; slot <= words::WordCount(category); ++slot) {
        for (int draw = 0; draw < kDrawsPerEntry; ++draw) {
          words::SetRandomSeed(static_cast<uint32_t>(slot * 97 + draw * 7919 + c));
          fake::SetClock({2026, 12, 24, 10, slot % 60, draw, (slot * 13) % 100});
          words::ScriptDraws({static_cast<uint32_t>(slot - 1)});
          const Text255 w = words::PickWord(category);
          Keep(w);
          switch (category) {
            case WordCategory::Noun:
              Keep(words::MakePlural(w));
              Keep(words::WithArticle(w));
              break;
            case WordCategory::Adjective:
              Keep(words::MakeAdverb(w));
              Keep(words::MakeNessNoun(w));
              break;
            case WordCategory::Verb:
              Keep(words::MakeVerbS(w));
              Keep(words::MakeIngVerb(w));
              Keep(words::MakePastVerb(w));
              break;
            default: break;
          }
        }
      }
    }
  }

  // The generators, the sentence builder, stories and topic questions over fixed seeds, with
  // everything they print and return.
  void RunEverythingOverSeeds() {
    std::vector<Text255 (*)()> generators = words::AllGenerators();
    generators.push_back(stories::RandomSentence);
    for (int seed = 1; seed <= kSeeds; ++seed) {
      words::SetRandomSeed(static_cast<uint32_t>(seed));
      fake::SetClock({2026, 12, 24, 11, seed / 60 % 60, seed % 60, (seed * 7) % 100});
      for (auto generate : generators) Keep(generate());
      for (int c = 1; c <= words::kWordCategoryCount; ++c) Keep(words::PickWord(static_cast<WordCategory>(c)));
      fake::ClearOutput();
      Text255 line = "Well. ";
      stories::TellStory(line, 0);
      Keep(line);
      driver::ReplyLine = "Hm. ";
      driver::AskTopicQuestion();
      Keep(driver::ReplyLine);
      KeepPrinted(fake::Output());
    }
  }

  // How much of the file the free run reached by itself: the placeholder-free entries whose
  // text turned up in what it kept, and the words of the direct drive (entries and all their
  // forms) that it made too.
  void PrintShareReached(const std::set<std::string>& driven) const {
    int plain = 0, reached = 0;
    for (int c = 1; c <= words::kWordCategoryCount; ++c) {
      const auto category = static_cast<WordCategory>(c);
      for (int slot = 1; slot <= words::WordCount(category); ++slot) {
        const std::string entry = words::WordEntry(category, slot).Str();
        if (entry.find_first_of(words::PlaceholderMarks()) != std::string::npos) continue;
        ++plain;
        if (texts_.find(entry) != std::string::npos) ++reached;
      }
    }
    int made = 0;
    for (const std::string& w : driven) made += returned_.count(w) + printed_.count(w) > 0;
    printf(
        "free run: %d of %d plain entries reached (%.1f%%), %d of %zu words of the entries and their forms (%.1f%%)\n",
        reached, plain, 100.0 * reached / plain, made, driven.size(), 100.0 * made / driven.size());
  }

  long words_checked_ = 0;
  std::set<std::string> returned_;              // distinct words of returned texts
  std::set<std::string> printed_;               // distinct words of printed output
  std::map<std::string, std::string> seen_in_;  // the first text each word came in
  std::string texts_;                           // the texts kept, one a line
};

TEST_F(ShippedWordsSpelling, EveryGeneratedWordIsADictionaryWord) {
  DriveEveryEntry();
  // The shares reached are measured on the free run alone.
  const std::set<std::string> driven = returned_;
  texts_.clear();
  returned_.clear();
  RunEverythingOverSeeds();
  PrintShareReached(driven);
  returned_.insert(driven.begin(), driven.end());

  // The built-in person names are no English words and are not checked.
  std::set<std::string> names;
  for (uint32_t first = 0; first < 20; ++first) {
    for (uint32_t last = 0; last < 20; ++last) {
      words::ScriptDraws({first, last});
      for (const std::string& w : spelling::WordsOf(stories::PersonName().Str())) names.insert(w);
    }
  }
  std::set<std::string> all = returned_;
  all.insert(printed_.begin(), printed_.end());
  std::set<std::string> checked;
  for (const std::string& w : all)
    if (!names.count(w) && !kCoinages.count(w)) checked.insert(w);

  std::set<std::string> unknown;
  std::string error;
  ASSERT_TRUE(spelling::FindMisspelt(checked, unknown, error)) << error << "\n" << spelling::kInstallHint;
  std::set<std::string> misspelt, cut;
  for (const std::string& w : unknown) (CutShort(w) ? cut : misspelt).insert(w);
  printf("words checked: %ld, distinct: %zu (%zu after %zu name parts and %zu coinages), failing: %zu\n",
         words_checked_, all.size(), checked.size(), names.size(), kCoinages.size(), misspelt.size());
  printf("fronts of words left by the 255-character story line: %zu\n", cut.size());
  for (const std::string& w : cut) printf("  cut short: %s\n", w.c_str());
  for (const std::string& w : misspelt) ADD_FAILURE() << "misspelt: \"" << w << "\" in: " << seen_in_.at(w);
  for (const std::string& w : kCoinages) EXPECT_TRUE(all.count(w)) << "coinage no longer made: " << w;
}

}  // namespace
