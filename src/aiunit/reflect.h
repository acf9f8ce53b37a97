// The engine's own pronoun reflection: "I AM" becomes "YOU ARE", "MY" becomes "YOUR", ...
#pragma once

namespace aiunit {

// Rewrites EngineReflected in place. Templated replies cut the user's words out of the result
// by position, so the exact scan (position 1 never examined; after a replacement the scan skips
// as many characters as the pattern had) is part of what the user sees.
void EngineReflect();

}  // namespace aiunit
