// Random phrase generators over the word database.
#pragma once

#include "text/text255.h"

namespace words {

extern bool TopicEnabled;          // the topic memory is in use
extern text::Text255 TopicNoun;    // the remembered noun phrase

// A noun, or the remembered topic.
text::Text255 PickNoun();

}  // namespace words
