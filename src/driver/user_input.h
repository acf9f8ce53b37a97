// Taking a line from the user at the ">" prompt.
#pragma once

#include "text/text255.h"

namespace driver {

// Shows the prompt and returns the first typed line that is not blank, exactly as typed.
// While questionPending, a line starting with BYE or Q (any case) is refused with a reminder of
// QuestionText and the prompt comes again.
text::Text255 ReadUserLine(bool questionPending);

}  // namespace driver
