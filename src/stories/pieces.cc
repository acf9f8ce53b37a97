/*
 * Turns a template row into text by walking its parts left to right and appending what each one
 * yields. Values from the caller's Cast repeat unchanged wherever they are named, while picked
 * words, fresh names and whole sentences are drawn anew at each occurrence. The order of parts is
 * therefore also the order of random draws.
 */
#include "stories/pieces.h"

#include "stories/names.h"
#include "stories/sentence.h"
#include "text/strings.h"
#include "words/generators.h"
#include "words/inflect.h"

namespace stories {

using text::Text255;

namespace {

Text255 PieceText(const Part& part, const Cast& cast) {
  switch (part.piece) {
    case Piece::End: return Text255();
    case Piece::Text: return Text255(part.text);
    case Piece::Hero: return cast.hero;
    case Piece::HeroWithArticle: return words::WithArticle(cast.hero);
    case Piece::Person: return cast.person;
    case Piece::CapitalizedPerson: return text::Capitalize(cast.person);
    case Piece::Activity: return cast.activity;
    case Piece::Deed: return cast.deed;
    case Piece::Name: return words::PickName();
    case Piece::CapitalizedNameWithArticle: return text::Capitalize(words::WithArticle(words::PickName()));
    case Piece::Noun: return words::PickNoun();
    case Piece::NounWithArticle: return words::WithArticle(words::PickNoun());
    case Piece::Plural: return words::PickPlural();
    case Piece::Adjective: return words::PickAdjective();
    case Piece::AdjectiveWithArticle: return words::WithArticle(words::PickAdjective());
    case Piece::CapitalizedAdjective: return text::Capitalize(words::PickAdjective());
    case Piece::AdverbPhrase: return words::PickAdverbPhrase();
    case Piece::Verb: return words::PickVerb();
    case Piece::IngVerb: return words::PickIngVerb();
    case Piece::PastVerb: return words::PickPastVerb();
    case Piece::FreshPersonName: return PersonName();
    case Piece::Sentence: return RandomSentence();
  }
  // Reached only for a value that is no enumerator; without a default label a compiler can warn
  // when a new Piece lacks a case.
  return Text255();
}

}  // namespace

void AppendRow(Text255& line, const Row& row, const Cast& cast) {
  for (const Part& part : row) {
    // Slots a row leaves out are End by default, so a three-part row stops at its fourth slot.
    if (part.piece == Piece::End) break;
    line += PieceText(part, cast);
  }
}

}  // namespace stories
