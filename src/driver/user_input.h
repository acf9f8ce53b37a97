// Taking a line from the user at the ">" prompt.
#pragma once

#include "text/text255.h"

namespace driver {

// Shows the prompt and returns the first typed line that is not blank, exactly as typed, and
// sets InputSpeaksOfCrisis for it from all that was typed of it (console::ReadLine's typed).
// While questionPending, a line starting with BYE or Q (any case) is refused with a reminder of
// QuestionText and the prompt comes again, unless it speaks of a crisis: such a line is always
// returned, for the caller to answer with the pointer to help, even one whose 75 characters are
// blank and whose words came after them.
text::Text255 ReadUserLine(bool questionPending);

}  // namespace driver
