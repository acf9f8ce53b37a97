#include "aiunit/curse_clock_rules.h"

#include "aiunit/rules.h"
#include "console/engine_console.h"

namespace aiunit {

namespace {

constexpr Reply CurseReplies[] = {
    Say("NO! YOU DO IT!"),
    Say("YOU BASTARD! DON'T USE ANY FUCKIN' CUSS-WORDS! I DON'T WANT TO HEAR IT."),
    Say("CAN I?"),
    Say("EXPLAIN THE PROCESS TO ME."),
    Say("OK, BUT I NEED TO KNOW HOW."),
    Say("SHOW ME AN EXAMPLE OF THE PROCESS FIRST."),
    Say("THAT SOUNDS LIKE FUN!"),
    Say("HOW?"),
    Say("PISS OFF FUCKER!"),
    Say("FUCK YOU!"),
    Say("PLEASE EXPLAIN ' + instr + '"),
    Say("SCREW YOU!"),
    Say("EAT SHIT ASS-WIPE!"),
    Say("PLEASE DON'T CUSS, ONLY I SHOULD DO THAT."),
    Say("SHUT UP!"),
    Say("FUCK OFF!"),
    Say("I HATE YOU!"),
    Say("DON'T CUSS SHIT-HEAD! I DON'T WANT TO HEAR ANY OF THAT FUCKIN' LANGUAGE!"),
    Say("WHAT KINDA SHIT IS THIS I HEAR?"),
    Say("PLEASE STICK IT IN DRIVE A:"),
};

// The clock's texts, named here because a table's compilation compares the functions it
// names, which a sanitizer build can do only for functions defined in the table's own file.
Text255 Time() { return console::TimeText(); }
Text255 Date() { return console::DateText(); }

// Writes both lines itself and answers nothing, so the later groups still answer the line.
Text255 WriteTimeAndDate() {
  console::EngineWriteLine("Time: " + console::TimeText());
  console::EngineWriteLine("Date: " + console::DateText());
  return Text255();
}

constexpr Rule CurseAndClockTable[] = {
    {{Is("YOU ARE")}, Answer("I AM WHAT?")},
    {{Is("EAT SHIT"), Is("EAT SHIT!"), Is("FUCK OFF"), Is("FUCK OFF!"), Is("FUCK YOU"), Is("FUCK YOU!"),
      Is("SCREW YOU"), Is("SCREW YOU!")},
     Draw(CurseReplies)},
    {{Is("TIME")}, Answer(Compute("Time: ", Time))},
    {{Is("DATE")}, Answer(Compute("Date: ", Date))},
    {{Is("TIME AND DATE")}, Answer(Compute("", WriteTimeAndDate))},
};

}  // namespace

void CurseAndClockRules() { RunRules(TableOf<CurseAndClockTable>()); }

}  // namespace aiunit
