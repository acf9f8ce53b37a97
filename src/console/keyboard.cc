#include "console/keyboard.h"

#include "platform/platform.h"

namespace console {

namespace {

constexpr int kEscape = 27;
// Instead of a byte: the key just read gave nothing and ended where it should, so the next
// key is read afresh.
constexpr int kNoByte = -3;

// The next byte, or platform::kResumedAfterStop; the end of the input ends the program.
int NextByte() {
  int b = platform::ReadInputByte();
  if (b == platform::kResumedAfterStop) return b;
  if (b < 0) platform::ExitProgram(255);
  return b;
}

// The next byte if it has already arrived with the ones before it, else kNoByte.
int ArrivedByte() { return platform::InputByteWaiting() ? NextByte() : kNoByte; }

constexpr bool EveryMarkFitsAKeystroke() {
  for (const PlainMark& mark : kPlainMarks) {
    if (mark.plain.empty() || mark.plain.size() > sizeof Keystroke{}.bytes) return false;
  }
  return true;
}
static_assert(EveryMarkFitsAKeystroke(), "a mark's plain characters must fit one keystroke");

bool Between(int b, int low, int high) { return b >= low && b <= high; }

// Goes on with an escape sequence of which `taken` bytes are read, b being the next byte (read
// already, or kNoByte when no more has arrived): parameter bytes, then intermediate bytes, then
// the final byte. Returns kNoByte when the sequence has ended, at its final byte or for want of
// more bytes; otherwise the byte that broke it, or the first past kLongestEscapeSequence, or a
// stop, for the caller to read as a key.
int SkipSequence(int taken, int b) {
  bool intermediates = false;
  for (;; ++taken, b = ArrivedByte()) {
    if (b < 0 || taken == kLongestEscapeSequence) return b;
    if (Between(b, 0x40, 0x7E)) return kNoByte;
    if (Between(b, 0x20, 0x2F)) {
      intermediates = true;
    } else if (intermediates || !Between(b, 0x30, 0x3F)) {
      return b;
    }
  }
}

// What follows an ESC just read. Returns kNoByte when it is dropped whole, a lone Escape
// included; otherwise the next byte to read as a key: a control byte typed with Alt (the
// control still counts), a second ESC, which starts again, or a stop.
int SkipEscape() {
  int b = ArrivedByte();
  if (b == '[') {
    b = ArrivedByte();
    if (b != '[') return SkipSequence(2, b);
    // The Linux console's function keys F1 to F5: ESC [ [ and a letter.
    b = ArrivedByte();
    return Between(b, 0x40, 0x7E) ? kNoByte : b;
  }
  if (b == 'O') return SkipSequence(2, ArrivedByte());
  if (Between(b, 32, 126) || b >= 0x80) return kNoByte;  // Alt with a key
  return b;
}

// A UTF-8 character whose first byte is lead: a mark of kPlainMarks puts its plain characters in
// key, any other character gives nothing. Returns kNoByte once the character is read whole (or
// when lead starts none: a byte of the middle of one, or one UTF-8 never uses), else the byte
// that broke it, to be read as a key. Only the shortest encoding of a character is read as one,
// and none of a UTF-16 surrogate, so no other bytes can pose as a mark.
int ReadUtf8(int lead, Keystroke& key) {
  int more;
  char32_t codePoint;
  int low = 0x80, high = 0xBF;  // what the byte after lead may be
  if (Between(lead, 0xC2, 0xDF)) {
    more = 1;
    codePoint = lead & 0x1F;
  } else if (Between(lead, 0xE0, 0xEF)) {
    more = 2;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (Between(lead, 0xF0, 0xF4)) {
    more = 3;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kNoByte;
  }
  for (; more > 0; --more) {
    // Waited for: a byte that is not the character's own is read as a key anyway.
    int b = NextByte();
    if (!Between(b, low, high)) return b;
    codePoint = (codePoint << 6) | static_cast<char32_t>(b & 0x3F);
    low = 0x80, high = 0xBF;
  }
  for (const PlainMark& mark : kPlainMarks) {
    if (mark.codePoint != codePoint) continue;
    key.length = static_cast<int>(mark.plain.size());
    for (int i = 0; i < key.length; ++i) key.bytes[i] = mark.plain[static_cast<size_t>(i)];
  }
  return kNoByte;
}

}  // namespace

Keystroke ReadKeystroke() {
  int b = NextByte();
  for (;;) {
    Keystroke key;
    if (b == platform::kResumedAfterStop) {
      key.resumed = true;
      return key;
    }
    if (b == kNoByte) {
      b = NextByte();
    } else if (b == kEscape) {
      b = SkipEscape();
    } else if (b >= 0x80) {
      b = ReadUtf8(b, key);
      if (key.length > 0) return key;
    } else {
      key.length = 1;
      key.bytes[0] = static_cast<char>(b);
      return key;
    }
  }
}

}  // namespace console
