#include "responder/knowledge.h"

#include <cerrno>
#include <new>
#include <string>

#include "driver/fatal.h"
#include "platform/platform.h"

namespace responder {

ReplyRange* KeywordGroups = nullptr;
KeywordText* Keywords = nullptr;
ReplyText* Replies = nullptr;
int16_t KeywordCount = 0;

void ReserveKnowledgeTables() {
  KeywordGroups = new (std::nothrow) ReplyRange[kKeywordCapacity + 1]();
  Keywords = new (std::nothrow) KeywordText[kKeywordCapacity + 1];
  Replies = new (std::nothrow) ReplyText[kReplyCapacity + 1];
  if (!KeywordGroups || !Keywords || !Replies) driver::FatalError("cannot reserve the keyword tables", ENOMEM);
}

void LoadKnowledge() {
  std::string contents;
  int err = platform::ReadWholeFile("Dorvish.dat", contents);
  if (err != 0) driver::FatalError("cannot read Dorvish.dat", err, driver::MissingFileHint("Dorvish.dat"));
  KeywordCount = 0;  // the full loader comes with the keyword responder
}

}  // namespace responder
