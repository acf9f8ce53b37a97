// Lines that speak of suicide, self-harm or wanting to die, and the plain answer they get.
#pragma once

#include <string_view>

#include "text/text255.h"

namespace responder {

// True when line speaks of wanting to die, of suicide or self-harm, of a plan or a means, of
// being a burden or of no reason to go on, in the ways people type it (case, apostrophes,
// blanks and marks between words and common slips ignored), and is not one of the everyday
// uses of the same words. It leans towards answering. Reads the whole of line, up to
// Text255::kCapacity bytes, and allocates nothing.
bool SpeaksOfCrisis(const text::Text255& line);

// Whether a row of the crisis table (src/responder/crisis_rules.cc) answers line.
bool RowsSpeakOfCrisis(const text::Text255& line);

// The row that answers line, as written, and the sign it comes under; both empty when no row
// does. For tests and for finding out why a line was or was not answered.
struct CrisisRowFound {
  std::string_view sign;
  std::string_view row;
};
CrisisRowFound CrisisRowFor(const text::Text255& line);

// How many rows come under sign.
int CrisisRowCount(std::string_view sign);

// The answer to such a line: out of character, kind and plain, pointing to real help. It fits
// one text and reads well wrapped at 60 columns.
inline constexpr std::string_view kCrisisReply =
    "I'm stepping out of the act, because this matters. Please talk to someone right "
    "now: a friend, family, a doctor. Call your local emergency number or a crisis "
    "line, for example 988 in the US and Canada or 116 123 in the UK and Ireland. "
    "You are not alone.";
static_assert(kCrisisReply.size() <= text::Text255::kCapacity, "the crisis reply must fit one text");

}  // namespace responder
