// The story tests' fixture: the one-of-each word tables, the topic memory off, and wrapped
// output wide enough that a story's pieces come out on one line.
#pragma once

#include "console/wrap.h"
#include "words/word_fixture.h"

namespace story_fixture {

class StoryTest : public word_fixture::WordsTest {
 protected:
  void SetUp() override {
    WordsTest::SetUp();
    console::WrapWidth = 255;
  }
};

}  // namespace story_fixture

// The start of a story told on the one-of-each tables with no lead-in: the hero "nurse"
// (a NAME entry, no adjective), the person George Smith, opening row o with the activity
// "singing".
#define STORY_START(o) 0, 1, 0, PICK, 1, PERSON(0, 1), o, PVERB_ENTRY, 1
// The deed V, "licked", with no adverbial phrase in front.
#define DEED PAST_VERB, 1
// A middle part of one empty sentence (row 10), then the draw that stops.
#define MIDDLE_NOTHING 0, 10, DEED, 1
