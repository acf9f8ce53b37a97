// Sentence templates as data: a row is a list of pieces, fixed texts and generated phrases,
// appended in order with each generator called where it stands. The story rows and the topic
// questions are tables of such rows.
#pragma once

#include <cstdint>

#include "text/text255.h"

namespace stories {

enum class Piece : uint8_t {
  End,                         // ends a row
  Text,                        // the fixed text of the part
  Hero,                        // the story's hero H
  HeroWithArticle,             // WithArticle of H
  Person,                      // the story's person P
  CapitalizedPerson,           // Capitalize of P
  Activity,                    // the hero's activity G
  Deed,                        // the deed V
  Name,                        // PickName
  CapitalizedNameWithArticle,  // Capitalize of WithArticle of PickName
  Noun,                        // PickNoun
  NounWithArticle,             // WithArticle of PickNoun
  Plural,                      // PickPlural
  Adjective,                   // PickAdjective
  AdjectiveWithArticle,        // WithArticle of PickAdjective
  CapitalizedAdjective,        // Capitalize of PickAdjective
  AdverbPhrase,                // PickAdverbPhrase
  Verb,                        // PickVerb
  IngVerb,                     // PickIngVerb
  PastVerb,                    // PickPastVerb
  FreshPersonName,             // PersonName, drawn where it stands
  Sentence,                    // RandomSentence
};

// A fixed text or a piece; rows are written as lists of both: {"The ", Hero, ". "}.
struct Part {
  constexpr Part() = default;
  // Implicit on purpose, so that a row reads as the sentence it makes.
  constexpr Part(const char* s) : piece(Piece::Text), text(s) {}
  constexpr Part(Piece p) : piece(p) {}
  Piece piece = Piece::End;
  const char* text = nullptr;  // for Piece::Text
};

// A row has at most this many parts; shorter rows end with Piece::End.
constexpr int kMaxParts = 12;
using Row = Part[kMaxParts];

// The characters of one story; empty outside a story.
struct Cast {
  text::Text255 hero;      // H
  text::Text255 person;    // P
  text::Text255 activity;  // G
  text::Text255 deed;      // V
};

// Appends the row's parts to line, in order.
void AppendRow(text::Text255& line, const Row& row, const Cast& cast);

}  // namespace stories
