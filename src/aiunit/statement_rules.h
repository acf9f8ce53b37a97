// The last rule group: statements about the engine and the user, ending in the fallback replies.
#pragma once

namespace aiunit {

// Always leaves an answer (possibly empty) or sets RestartRequested after rewriting the line.
// May set EngineUserName.
void StatementRules();

}  // namespace aiunit
