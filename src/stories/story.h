// Gossip stories.
#pragma once

#include <cstdint>

#include "text/text255.h"

namespace stories {

// Tells a story when Random(odds) is 0 (odds 0 and 1 always tell): prints line and the story's
// first pieces through WriteWrapped and leaves only the closing remark in line. Otherwise line
// is unchanged and nothing is printed.
void TellStory(text::Text255& line, uint16_t odds);

}  // namespace stories
