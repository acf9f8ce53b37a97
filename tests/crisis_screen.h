// How the help reply to a crisis line looks on the screen: "- ", the reply wrapped at 60 with
// "116 123" kept on one line, and the line end.
#pragma once

namespace testing_support {

inline constexpr const char* kCrisisHelpTurn =
    "- I'm stepping out of the act, because this matters. Please\r\n"
    "talk to someone right now: a friend, family, a doctor.\r\n"
    "Call your local emergency number or a crisis line, for\r\n"
    "example 988 in the US and Canada or 116 123 in the UK and\r\n"
    "Ireland. You are not alone. \r\n";

}  // namespace testing_support
