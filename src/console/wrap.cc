#include "console/wrap.h"

#include <string_view>

#include "console/console.h"

namespace console {

int16_t OutColumn = 1;
uint8_t WrapWidth = 60;
char LastOutChar = '\0';

namespace {
bool IsSentenceMark(char c) { return c != '\0' && std::string_view("!,-.:;?").find(c) != std::string_view::npos; }
}  // namespace

void WriteWrapped(const text::Text255& s) {
  const int length = s.Length();
  int i = 1;
  if (length != 0) {
    do {
      // A word runs to the next space after its first character; every word but the first
      // carries the space in front of it.
      int end = i + 1;
      while (end <= length && s.At(end) != ' ') ++end;
      const int n = end - i;
      if (n > WrapWidth - OutColumn - 1) {
        console::NewLine();
        OutColumn = 1;
      }
      for (int k = i; k < i + n; ++k) {
        char c = s.At(k);
        if (k == 1 && IsSentenceMark(LastOutChar) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        // A space that would begin a line is not written, but it is still counted.
        if (!(OutColumn == 1 && c == ' ')) console::WriteByte(static_cast<uint8_t>(c));
        ++OutColumn;
        if (c != ' ') LastOutChar = c;
      }
      i += n;
    } while (length > i);
  }
  console::WriteByte(' ');
  ++OutColumn;
}

}  // namespace console
