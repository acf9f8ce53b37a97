#include "text/strings.h"

#include <cstdint>
#include <cstring>

namespace text {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\b'; }

// Maps every byte through f in a plain buffer, which the compiler can vectorise.
template <char (*f)(char)>
Text255 MapBytes(const Text255& s) {
  const std::string_view v = s.View();
  char bytes[Text255::kCapacity];
  for (size_t i = 0; i < v.size(); ++i) bytes[i] = f(v[i]);
  return Text255(std::string_view(bytes, v.size()));
}

// The text from its first byte that is not a blank (from_left) to its last (from_right).
std::string_view Trimmed(std::string_view v, bool from_left, bool from_right) {
  size_t first = 0, end = v.size();
  if (from_right)
    while (end > 0 && IsBlank(v[end - 1])) --end;
  if (from_left)
    while (first < end && IsBlank(v[first])) ++first;
  return v.substr(first, end - first);
}

}  // namespace

Text255 UpperCase(Text255 s) { return MapBytes<UpperChar>(s); }

void UpperCaseBytes(char* bytes, size_t count) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    // In each byte, the top bit of low7 + (0x80 - 'a') is set from 'a' up and that of
    // low7 + (0x80 - 'z' - 1) from past 'z' up; no sum carries into the next byte. A byte
    // with its own top bit set is no letter.
    const uint64_t low7 = word & (0x7f * kOnes);
    const uint64_t fromA = low7 + (0x80 - 'a') * kOnes;
    const uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;
    const uint64_t lower = (fromA ^ pastZ) & ~word & (0x80 * kOnes);
    word ^= lower >> 2;  // 0x20, the case bit, in every lower-case letter's byte
    std::memcpy(bytes + i, &word, 8);
  }
  for (; i < count; ++i) bytes[i] = UpperChar(bytes[i]);
}
Text255 LowerCase(Text255 s) { return MapBytes<LowerChar>(s); }

Text255 Capitalize(Text255 s) {
  s.Set(1, UpperChar(s.At(1)));
  return s;
}

Text255 Spaces(uint8_t n) {
  Text255 s;
  for (int i = 0; i < n; ++i) s += ' ';
  return s;
}

Text255 TrimLeft(Text255 s) { return Trimmed(s.View(), true, false); }
Text255 TrimRight(Text255 s) { return Trimmed(s.View(), false, true); }
Text255 Trim(Text255 s) { return Trimmed(s.View(), true, true); }
std::string_view TrimView(std::string_view s) { return Trimmed(s, true, true); }

Text255 LeftStr(Text255 s, int n) {
  if (s.Length() <= n) return s;
  return n <= 0 ? Text255() : s.Copy(1, n);
}

Text255 RightStr(Text255 s, int n) {
  if (s.Length() <= n) return s;
  return n <= 0 ? Text255() : s.Copy(s.Length() - n + 1, n);
}

}  // namespace text
