#include "driver/dispatch.h"

#include "console/console.h"
#include "driver/state.h"
#include "driver/wrap.h"

namespace driver {

void TakeTurn() {
  console::WriteText("- ");
  DispatchTurn();
  WriteWrapped(ReplyLine);
  console::NewLine();
}

// Placeholder until the dispatcher lands: the default answer.
void DispatchTurn() {
  OutColumn = 1;
  ReplyLine = "I don't fully understand. ";
}

}  // namespace driver
