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

Text255 TrimLeft(Text255 s) {
  int skip = 0;
  while (skip < s.Length() && IsBlank(s.At(skip + 1))) ++skip;
  return s.From(skip + 1);
}

Text255 TrimRight(Text255 s) {
  int keep = s.Length();
  while (keep > 0 && IsBlank(s.At(keep))) --keep;
  s.Truncate(keep);
  return s;
}

Text255 Trim(Text255 s) { return TrimLeft(TrimRight(s)); }

Text255 LeftStr(Text255 s, int n) {
  if (s.Length() <= n) return s;
  return n <= 0 ? Text255() : s.Copy(1, n);
}

Text255 RightStr(Text255 s, int n) {
  if (s.Length() <= n) return s;
  return n <= 0 ? Text255() : s.Copy(s.Length() - n + 1, n);
}

}  // namespace text
