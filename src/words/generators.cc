#include "words/generators.h"

namespace words {

bool TopicEnabled = false;
text::Text255 TopicNoun;

// Placeholder until the generators land.
text::Text255 PickNoun() { return "thing"; }

}  // namespace words
