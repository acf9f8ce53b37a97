// The engine's main ordered table of phrase rules.
#pragma once

#include "aiunit/rules.h"

namespace aiunit {

// May set EngineReply and EngineName and rewrite EngineInput (and EngineReflected).
Outcome MainRules();

}  // namespace aiunit
