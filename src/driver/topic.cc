#include "driver/topic.h"

namespace driver {

// Placeholder until the topic questions land.
void AskTopicQuestion() {}

}  // namespace driver
