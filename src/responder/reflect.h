// Pronoun reflection for the keyword responder: the user's words turned around so that they can
// be quoted back from the program's point of view (I AM becomes you are, MY becomes your).
#pragma once

#include "text/text255.h"

namespace responder {

// Rewrites s in place, left to right. Only a pronoun with a space on both sides is turned, so
// the first and the last word of s never change; an inserted replacement is never looked at
// again. Matching ignores case; the replacements keep their own case. Cut at 255 bytes.
void Reflect(text::Text255& s);

}  // namespace responder
