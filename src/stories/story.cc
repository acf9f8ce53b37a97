#include "stories/story.h"

namespace stories {

// Placeholder until the story teller lands: never tells one.
void TellStory(text::Text255&, uint16_t) {}

}  // namespace stories
