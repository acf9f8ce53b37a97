#include "driver/user_input.h"

#include "console/console.h"
#include "console/wrap.h"
#include "driver/state.h"
#include "responder/crisis.h"
#include "text/strings.h"

namespace driver {

namespace {
constexpr int kMaxLineLength = 75;

bool IsLeavingAttempt(const Text255& trimmed) {
  Text255 upper = text::UpperCase(trimmed);
  return text::LeftStr(upper, 3) == "BYE" || text::LeftStr(upper, 1) == "Q";
}
}  // namespace

Text255 ReadUserLine(bool questionPending) {
  for (;;) {
    console::WriteText(">");
    Text255 typed;
    Text255 line = console::ReadLine(kMaxLineLength, typed);
    console::NewLine();
    Text255 trimmed = text::Trim(line);
    // The one check of the line: what was typed past the line's end may say what matters most.
    InputSpeaksOfCrisis = responder::SpeaksOfCrisis(text::Trim(typed));
    if (trimmed.Empty() && !InputSpeaksOfCrisis) continue;
    // A line that speaks of a crisis is never refused, whatever it starts with: the caller
    // answers it with the pointer to help.
    if (questionPending && IsLeavingAttempt(trimmed) && !InputSpeaksOfCrisis) {
      console::NewLine();
      console::OutColumn = 1;
      console::WriteWrapped("- I asked you a question. Please answer it before leaving.");
      console::WriteWrapped("I asked you \"" + QuestionText + "\"");
      console::NewLine();
      console::NewLine();
      continue;
    }
    return line;
  }
}

}  // namespace driver
