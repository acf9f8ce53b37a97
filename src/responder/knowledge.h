// The keyword knowledge file Dorvish.dat and the three tables it is loaded into.
#pragma once

#include <cstdint>
#include <string>

#include "text/diagnostics.h"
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
extern int16_t ReplyCount;         // replies stored, 0..kReplyCapacity

// Reserves the three tables once at start-up; a failure is fatal.
void ReserveKnowledgeTables();
// Reads Dorvish.dat from the folder (ending in '/'), or from the current directory when folder
// is empty, into the tables. A file that cannot be read is fatal.
void LoadKnowledge(const std::string& folder = std::string());
// Fills the tables from the contents of a knowledge file (reserving them first if need be).
// Any contents load: what the file cannot hold is cut or dropped, never written past a table.
// When notes is not null, everything the loader did other than what the file literally says
// (cuts, dropped lines, odd line ends, unterminated or empty groups) is appended to it.
void LoadKnowledgeFrom(const std::string& contents, text::Diagnostics* notes);

// Where the last loaded file put what the tables hold, for the data-file checker: the line a
// keyword or reply was read from, and the group (1-based, in file order, groups without
// keywords counted) a keyword belongs to; 0 outside the stored entries. GroupCount is the
// number of groups read.
int KeywordLine(int keyword);
int ReplyLine(int reply);
int KeywordGroup(int keyword);
int GroupCount();

// Frees the tables and forgets the last loaded file, as in a fresh process (for tests and fuzz
// targets, which hold many conversations in one process).
void ForgetKnowledge();

}  // namespace responder
