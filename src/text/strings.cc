#include "text/strings.h"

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
Text255 Trimmed(const Text255& s, bool from_left, bool from_right) {
  const std::string_view v = s.View();
  size_t first = 0, end = v.size();
  if (from_right)
    while (end > 0 && IsBlank(v[end - 1])) --end;
  if (from_left)
    while (first < end && IsBlank(v[first])) ++first;
  return Text255(v.substr(first, end - first));
}

}  // namespace

Text255 UpperCase(Text255 s) { return MapBytes<UpperChar>(s); }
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

Text255 TrimLeft(Text255 s) { return Trimmed(s, true, false); }
Text255 TrimRight(Text255 s) { return Trimmed(s, false, true); }
Text255 Trim(Text255 s) { return Trimmed(s, true, true); }

Text255 LeftStr(Text255 s, int n) {
  if (s.Length() <= n) return s;
  return n <= 0 ? Text255() : s.Copy(1, n);
}

Text255 RightStr(Text255 s, int n) {
  if (s.Length() <= n) return s;
  return n <= 0 ? Text255() : s.Copy(s.Length() - n + 1, n);
}

}  // namespace text
