// Word files of random lines built from tags, placeholders, marks and line ends: loading them
// and telling stories, sentences and questions from them always comes to an end, without
// touching memory it should not (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/wrap.h"
#include "driver/state.h"
#include "driver/topic.h"
#include "stories/sentence.h"
#include "stories/story.h"
#include "test_support.h"
#include "words/generators.h"
#include "words/word_file.h"

namespace {

class RandomWordFilesTest : public testing_support::FakePlatformTest {};

TEST_F(RandomWordFilesTest, EveryGeneratorFinishes) {
  std::mt19937 rng(1);  // fixed: the same files every run
  // Every section tag, the end tag and one that is none; every placeholder and mark.
  std::vector<std::string> tags;
  for (const words::CategoryInfo& c : words::kCategoryTable) tags.push_back(c.tag);
  tags.insert(tags.end(), {":END", ":nouns"});
  const std::string bytes = words::PlaceholderMarks() + "[ab e\r\n\x1a;:\t";
  for (int file = 0; file < 300; ++file) {
    words::InitWordUnit();
    std::string contents;
    const int lines = static_cast<int>(rng() % 60);
    for (int i = 0; i < lines; ++i) {
      if (rng() % 4 == 0) {
        contents += tags[rng() % tags.size()];
      } else {
        const int length = static_cast<int>(rng() % 30);
        for (int k = 0; k < length; ++k) contents += bytes[rng() % bytes.size()];
      }
      contents += "\r\n";
    }
    words::LoadWordsFrom(contents, nullptr);
    words::FirstUnusableCategory();
    words::TopicEnabled = (file % 2) == 0;
    console::WrapWidth = 60;
    console::OutColumn = 1;
    words::PickNoun();
    words::PickAdverbPhrase();
    stories::RandomSentence();
    text::Text255 line = "Well. ";
    stories::TellStory(line, 0);
    driver::ReplyLine = "Hm. ";
    driver::AskTopicQuestion();
    EXPECT_NE(driver::PendingQuestion, driver::NoQuestion);
    fake::ClearOutput();
  }
}

}  // namespace
