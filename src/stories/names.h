// Full names of invented people, from two fixed lists.
#pragma once

#include "text/text255.h"

namespace stories {

// A first name, one space and a surname, each drawn from its list of twenty.
text::Text255 PersonName();

}  // namespace stories
