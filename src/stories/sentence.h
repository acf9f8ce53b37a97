// Free-standing random sentences about things doing something.
#pragma once

#include "text/text255.h"

namespace stories {

// One sentence in one of six shapes; it starts with a capital letter (when its first word can
// have one) and ends with ". " or "? ".
text::Text255 RandomSentence();

}  // namespace stories
