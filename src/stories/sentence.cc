#include "stories/sentence.h"

#include "text/strings.h"
#include "words/generators.h"
#include "words/inflect.h"
#include "words/random.h"

namespace stories {

using text::Text255;

namespace {

// Appends the generated phrase and a space when Random(odds) is 0; the phrase is generated
// only then.
void Optional(Text255& s, uint32_t odds, Text255 (*generate)()) {
  if (words::Random(odds) == 0) s += generate() + " ";
}

// [A] [A] P and a space.
void AppendSubjectGroup(Text255& s) {
  Optional(s, 2, words::PickAdjective);
  Optional(s, 3, words::PickAdjective);
  s += words::PickPlural() + " ";
}

// [D] V and a space, [D].
void AppendVerbGroup(Text255& s) {
  Optional(s, 2, words::PickAdverbPhrase);
  s += words::PickVerb() + " ";
  Optional(s, 2, words::PickAdverbPhrase);
}

// The object of shapes 3 and 4: a noun, with an adjective before it one time in two.
Text255 MakeObject() {
  Text255 noun = words::PickNoun();
  if (words::Random(2) == 0) return words::PickAdjective() + " " + noun;
  return noun;
}

// [D], verb, a space, the object with its article, a space, [D].
void AppendObjectTail(Text255& s, Text255 (*verb)()) {
  Text255 object = MakeObject();
  s += verb() + " " + words::WithArticle(object) + " ";
  Optional(s, 2, words::PickAdverbPhrase);
}

}  // namespace

Text255 RandomSentence() {
  Text255 s;
  char mark = '.';
  switch (words::Random(6)) {
    case 0:  // The [A] [A] P [D] V [D].
      s = "The ";
      AppendSubjectGroup(s);
      AppendVerbGroup(s);
      break;
    case 1:  // Why do [A] [A] P [D] V [D]?
      s = "Why do ";
      AppendSubjectGroup(s);
      AppendVerbGroup(s);
      mark = '?';
      break;
    case 2:  // D-or-T the [A] [A] P [D] V [D].
      s = text::Capitalize(words::Random(2) == 0 ? words::PickAdverbPhrase() : words::PickTrans());
      s += " the ";
      AppendSubjectGroup(s);
      AppendVerbGroup(s);
      break;
    case 3:  // Do [A] [A] P [D] V a/an [A] N [D]?
      s = "Do ";
      AppendSubjectGroup(s);
      Optional(s, 2, words::PickAdverbPhrase);
      AppendObjectTail(s, words::PickVerb);
      mark = '?';
      break;
    case 4: {  // A/An [A] N [D] VS a/an [A] N [D].
      Text255 prefix = words::Random(2) == 0 ? words::PickAdjective() + " " : Text255();
      s = text::Capitalize(words::WithArticle(prefix + words::PickNoun())) + " ";
      Optional(s, 2, words::PickAdverbPhrase);
      AppendObjectTail(s, words::PickVerbS);
      break;
    }
    default:  // The [A] [A] N [D] VS [D].
      s = "The ";
      Optional(s, 2, words::PickAdjective);
      Optional(s, 3, words::PickAdjective);
      s += words::PickNoun() + " ";
      Optional(s, 2, words::PickAdverbPhrase);
      s += words::PickVerbS() + " ";
      Optional(s, 2, words::PickAdverbPhrase);
      break;
  }
  // The text always ends with a space here: it becomes the closing mark.
  s.Set(s.Length(), mark);
  s += ' ';
  return s;
}

}  // namespace stories
