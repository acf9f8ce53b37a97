#include "text/strings.h"

namespace text {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\b'; }
}  // namespace

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

Text255 UpperCase(Text255 s) {
  for (int i = 1; i <= s.Length(); ++i) s.Set(i, UpperChar(s.At(i)));
  return s;
}

Text255 LowerCase(Text255 s) {
  for (int i = 1; i <= s.Length(); ++i) s.Set(i, LowerChar(s.At(i)));
  return s;
}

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
