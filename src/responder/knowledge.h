// The keyword knowledge file Dorvish.dat and the three tables it is loaded into.
#pragma once

#include <cstdint>

#include "text/text255.h"

namespace responder {

constexpr int kKeywordCapacity = 400;
constexpr int kReplyCapacity = 600;

using KeywordText = text::BoundedText<20>;
using ReplyText = text::BoundedText<79>;

// First and last reply number (1-based) of a keyword's group; last = first - 1 for no replies.
struct ReplyRange {
  int16_t first;
  int16_t last;
};

extern ReplyRange* KeywordGroups;  // kKeywordCapacity entries, numbered from 1 (index 0 unused)
extern KeywordText* Keywords;      // kKeywordCapacity entries, numbered from 1 (index 0 unused)
extern ReplyText* Replies;         // kReplyCapacity entries, numbered from 1 (index 0 unused)
extern int16_t KeywordCount;       // keywords stored, 0..kKeywordCapacity

// Reserves the three tables once at start-up; a failure is fatal.
void ReserveKnowledgeTables();
// Reads Dorvish.dat from the current directory into the tables. A file that cannot be read is
// fatal.
void LoadKnowledge();

}  // namespace responder
