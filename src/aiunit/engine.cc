#include "aiunit/engine.h"

#include "console/engine_console.h"
#include "words/random.h"

namespace aiunit {

text::Text255 EngineUserName;
text::Text255 EngineName;
text::Text255 EngineInput;
text::Text255 EngineReply;

void EngineInit() {
  words::SeedRandomFromClock();
  EngineUserName = "";
  EngineName = "Kivo";
  console::EngineWriteLine("KIVO ZU-Vure v1.01  reply-rule engine, free to share");
}

// Placeholder until the rule tables land: no answer.
void EngineRespond() { EngineReply = ""; }

}  // namespace aiunit
