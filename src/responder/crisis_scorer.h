// A small learned scorer beside the crisis rows: a linear model over hashed features of the
// line, its weights compiled into a table (crisis_weights.inc, written by crisis-train from the
// labelled sample in tests/responder/crisis_sample/).
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text255.h"

namespace responder {

// The features are hashed into this many buckets; each bucket has one weight.
inline constexpr int kScorerBuckets = 1 << 14;

// The largest weight a bucket can hold either way, and how many steps of the table make one
// unit of the model's log-odds: the trainer rounds its weights to these steps.
inline constexpr int kScorerWeightLimit = 127;
inline constexpr int kScorerStepsPerUnit = 64;

namespace scorer_detail {

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

constexpr uint32_t Fnv(uint32_t h, char c) { return (h ^ static_cast<uint8_t>(c)) * kFnvPrime; }

// A feature of a kind (a tag byte) and two hashes, to its bucket. The final mixing spreads the
// low bits, which pick the bucket.
constexpr uint32_t Bucket(char kind, uint32_t a, uint32_t b) {
  uint32_t h = Fnv(kFnvBasis, kind);
  h = (h ^ a) * 0x9E3779B1u;
  h = (h ^ b) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0xC2B2AE3Du;
  h ^= h >> 13;
  return h & static_cast<uint32_t>(kScorerBuckets - 1);
}

constexpr bool IsWordByte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
constexpr char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The letter n-grams (n = 3 and 4) of one word framed as "<WORD>".
template <typename Visit>
void VisitLetterGrams(const char* word, int length, Visit& visit) {
  char framed[2 + text::Text255::kCapacity];
  framed[0] = '<';
  for (int i = 0; i < length; ++i) framed[i + 1] = word[i];
  framed[length + 1] = '>';
  const int framedLength = length + 2;
  for (int n = 3; n <= 4; ++n) {
    for (int start = 0; start + n <= framedLength; ++start) {
      uint32_t h = kFnvBasis;
      for (int k = 0; k < n; ++k) h = Fnv(h, framed[start + k]);
      visit(Bucket(static_cast<char>('0' + n), h, 0));
    }
  }
}

}  // namespace scorer_detail

// Calls visit(bucket) for every feature of line, as many times as it occurs. The line is cut
// into words of letters and digits, upper-cased, apostrophes dropped (I'M and IM, DON'T and
// DONT are one word), any other byte ending a word. The features: each word; each pair of
// words in a row, the line's start and end counting as words; the letter 3- and 4-grams of
// each word, its start and end marked. Shared by the program and the trainer, so that both
// read a line the same way. Allocates nothing; reads every byte of line.
template <typename Visit>
void ForEachScorerFeature(std::string_view line, Visit&& visit) {
  using namespace scorer_detail;
  constexpr uint32_t kEdge = 0x2F6B1C3Du;  // the line's start or end, as the word beside it
  char word[text::Text255::kCapacity];
  int length = 0;
  uint32_t previous = kEdge;
  const auto endWord = [&] {
    if (length == 0) return;
    uint32_t h = kFnvBasis;
    for (int i = 0; i < length; ++i) h = Fnv(h, word[i]);
    visit(Bucket('W', h, 0));
    visit(Bucket('B', previous, h));
    VisitLetterGrams(word, length, visit);
    previous = h;
    length = 0;
  };
  for (size_t i = 0; i < line.size() && i < static_cast<size_t>(text::Text255::kCapacity); ++i) {
    const char c = line[i];
    if (c == '\'') continue;
    if (IsWordByte(c)) {
      word[length++] = Upper(c);
    } else {
      endWord();
    }
  }
  endWord();
  visit(Bucket('B', previous, kEdge));
}

// The model's score of line, in table steps: the bias plus the weight of every bucket its
// features fall in, each bucket once.
int ScorerScore(const text::Text255& line);

// True when the scorer's score of line reaches its threshold: the line speaks of a crisis as
// the lines at risk of the sample do. Reads the whole of line and allocates nothing.
bool ScorerSpeaksOfCrisis(const text::Text255& line);

}  // namespace responder
