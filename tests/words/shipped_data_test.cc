// The word file delivered with the program: loads without any note, fills every category
// generously, and gives words and stories without ever reaching the nesting bounds.
#include <gtest/gtest.h>

#include <string>

#include "console/wrap.h"
#include "driver/state.h"
#include "driver/topic.h"
#include "stories/sentence.h"
#include "stories/story.h"
#include "test_support.h"
#include "words/generators.h"
#include "words/word_file.h"
#include "words/word_fixture.h"

namespace {

using words::WordCategory;

// Loads the shipped word file afresh for each test, keeping the raw bytes beside the loader's
// notes so that a test can check either. The fatal check in SetUp matters: when the file comes
// back empty, the test body doesn't run against empty tables.
class ShippedWordFileTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    words::InitWordUnit();
    contents_ = testing_support::ShippedFile("ai_words.dat");
    ASSERT_FALSE(contents_.empty());
    words::LoadWordsFrom(contents_, &notes_);
  }
  std::string contents_;
  text::Diagnostics notes_;
};

TEST_F(ShippedWordFileTest, LoadsAsWrittenWithNothingCutOrDropped) {
  // One failure per note, so a single run lists them with file and line instead of stopping at the
  // first.
  for (const text::Diagnostic& d : notes_)
    ADD_FAILURE() << d.file << ":" << d.line << ": " << d.kind << ": " << d.message;
  EXPECT_EQ(words::FirstUnusableCategory(), 0);
  // Both directions are checked: an LF needs a CR before it, and a CR needs an LF after it. The
  // bounds tests come first, so an LF as the first byte or a CR as the last one fails without
  // reading outside the string.
  for (size_t i = 0; i < contents_.size(); ++i) {
    if (contents_[i] == '\n') {
      ASSERT_TRUE(i > 0 && contents_[i - 1] == '\r') << "lone LF at byte " << i;
    }
    if (contents_[i] == '\r') {
      ASSERT_TRUE(i + 1 < contents_.size() && contents_[i + 1] == '\n') << "lone CR at byte " << i;
    }
  }
}

TEST_F(ShippedWordFileTest, EveryCategoryIsFilledGenerously) {
  for (int c = 1; c <= words::kWordCategoryCount; ++c) {
    const auto category = static_cast<WordCategory>(c);
    // Without this check a generous count of 0 would let an empty category pass the comparison
    // below, as 0 >= 0.
    EXPECT_GT(words::GenerousCount(category), 0) << words::CategoryTag(category);
    EXPECT_GE(words::WordCount(category), words::GenerousCount(category)) << words::CategoryTag(category);
  }
}

TEST_F(ShippedWordFileTest, PicksAreFinishedWordsAndNeverCutShort) {
  words::TopicEnabled = true;
  words::SetRandomSeed(7);
  // The counter is compared with its value at the start, so picks made before this point don't
  // matter.
  const int cut_before = words::CutShortPicks();
  for (int c = 1; c <= words::kWordCategoryCount; ++c) {
    for (int i = 0; i < 300; ++i) {
      // Moves the clock on every pick: i = 257 gives 2, 25 and 57 in the last three fields.
      fake::SetClock({2026, 12, 22, 12, i / 100, (i / 10) % 60, i % 100});
      const text::Text255 w = words::PickWord(static_cast<WordCategory>(c));
      ASSERT_FALSE(w.Empty());
      // Nothing of a placeholder or an article mark is left in a finished word.
      ASSERT_EQ(w.View().find_first_of(words::PlaceholderMarks() + words::kArticleMark), std::string_view::npos)
          << w.View();
    }
  }
  EXPECT_EQ(words::CutShortPicks(), cut_before);
}

TEST_F(ShippedWordFileTest, SentencesStoriesAndQuestionsKeepTheirShape) {
  words::TopicEnabled = true;
  words::SetRandomSeed(11);
  console::WrapWidth = 60;
  const int cut_before = words::CutShortPicks();
  for (int i = 0; i < 300; ++i) {
    fake::SetClock({2026, 12, 22, 13, i / 60, i % 60, (i * 7) % 100});
    const std::string s = stories::RandomSentence().Str();
    // Fatal because the index s.size() - 3 below would wrap around on a shorter text. For "Go. "
    // that index is 1, the "o" before the full stop.
    ASSERT_GE(s.size(), 3u);
    EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z') << s;
    EXPECT_TRUE(s.ends_with(". ") || s.ends_with("? ")) << s;
    EXPECT_NE(s[s.size() - 3], ' ') << s;

    console::OutColumn = 1;
    text::Text255 line = "Well. ";
    stories::TellStory(line, 0);
    EXPECT_FALSE(line.Empty());
    EXPECT_EQ(line.Last(), ' ');

    driver::ReplyLine = "Hm. ";
    driver::AskTopicQuestion();
    EXPECT_NE(driver::PendingQuestion, driver::NoQuestion);
    EXPECT_TRUE(driver::QuestionText.Last() == '?') << driver::QuestionText.View();
  }
  EXPECT_EQ(words::CutShortPicks(), cut_before);
}

}  // namespace
