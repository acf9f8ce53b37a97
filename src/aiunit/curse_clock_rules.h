// The first rule group: the time and date commands, exact curse lines and the bare "YOU ARE".
#pragma once

namespace aiunit {

// May set EngineReply; "TIME AND DATE" writes its two lines itself and leaves it empty.
void CurseAndClockRules();

}  // namespace aiunit
