// Bounded byte strings: the program's one text type.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace text {

// A byte string of 0 to N bytes. Every assignment and every concatenation keeps only the first
// N bytes, which many of the program's behaviours depend on.
//
// Positions are 1-based, as everywhere in the program's rules: At(1) is the first byte and
// At(Length()) the last. Reading outside the text gives '\0', which is neither a letter, a
// blank nor a mark, so boundary tests at either end of a text need no special case.
template <int N>
class BoundedText {
  static_assert(N > 0 && N <= 255, "a text holds at most 255 bytes");

 public:
  static constexpr int kCapacity = N;

  constexpr BoundedText() = default;
  // Implicit on purpose: a literal, a view or a text of another capacity stands wherever a text
  // is wanted (Text255 s = "Hi", name + " there"); what is longer than the capacity is cut, as
  // in every assignment to a text.
  BoundedText(const char* s) : BoundedText(std::string_view(s)) {}
  BoundedText(std::string_view s) { Assign(s); }
  template <int M>
  BoundedText(const BoundedText<M>& other) {
    Assign(other.View());
  }

  int Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  std::string_view View() const { return std::string_view(bytes_, length_); }
  std::string Str() const { return std::string(View()); }

  // The byte at 1-based position pos, or '\0' when pos is outside 1..Length().
  char At(int pos) const { return (pos >= 1 && pos <= length_) ? bytes_[pos - 1] : '\0'; }
  char First() const { return At(1); }
  char Last() const { return At(length_); }
  // Replaces the byte at 1-based position pos; does nothing outside 1..Length().
  void Set(int pos, char c) {
    if (pos >= 1 && pos <= length_) bytes_[pos - 1] = c;
  }

  // Up to count bytes starting at 1-based position pos; empty when count <= 0 or pos is past
  // the end.
  BoundedText Copy(int pos, int count) const {
    if (pos < 1) {
      count += pos - 1;
      pos = 1;
    }
    if (count <= 0 || pos > length_) return BoundedText();
    if (count > length_ - pos + 1) count = length_ - pos + 1;
    return BoundedText(std::string_view(bytes_ + pos - 1, count));
  }
  // The bytes from 1-based position pos to the end; empty when pos is past the end.
  BoundedText From(int pos) const { return Copy(pos, N); }
  // Removes up to count bytes starting at 1-based position pos.
  void Delete(int pos, int count) {
    if (pos < 1 || pos > length_ || count <= 0) return;
    if (count > length_ - pos + 1) count = length_ - pos + 1;
    std::memmove(bytes_ + pos - 1, bytes_ + pos - 1 + count, length_ - (pos - 1) - count);
    length_ = static_cast<uint8_t>(length_ - count);
  }
  // Keeps the first length bytes.
  void Truncate(int length) {
    if (length < 0) length = 0;
    if (length < length_) length_ = static_cast<uint8_t>(length);
  }
  bool StartsWith(std::string_view prefix) const {
    return prefix.size() <= static_cast<size_t>(length_) && std::memcmp(bytes_, prefix.data(), prefix.size()) == 0;
  }

  BoundedText& operator+=(std::string_view s) {
    size_t room = static_cast<size_t>(N - length_);
    size_t n = s.size() < room ? s.size() : room;
    if (n) std::memcpy(bytes_ + length_, s.data(), n);
    length_ = static_cast<uint8_t>(length_ + n);
    return *this;
  }
  BoundedText& operator+=(const char* s) { return *this += std::string_view(s); }
  template <int M>
  BoundedText& operator+=(const BoundedText<M>& s) {
    return *this += s.View();
  }
  BoundedText& operator+=(char c) { return *this += std::string_view(&c, 1); }

  bool operator==(std::string_view s) const { return View() == s; }
  template <int M>
  bool operator==(const BoundedText<M>& other) const {
    return View() == other.View();
  }

 private:
  void Assign(std::string_view s) {
    length_ = static_cast<uint8_t>(s.size() < static_cast<size_t>(N) ? s.size() : N);
    if (length_) std::memcpy(bytes_, s.data(), length_);
  }

  uint8_t length_ = 0;
  char bytes_[N];  // only the first length_ bytes are ever read
};

using Text255 = BoundedText<255>;

// Concatenation always gives a Text255, cut at 255 bytes, whatever the capacities of the parts.
template <int N>
Text255 operator+(const BoundedText<N>& a, std::string_view b) {
  Text255 r(a);
  r += b;
  return r;
}
template <int N>
Text255 operator+(const BoundedText<N>& a, const char* b) {
  return a + std::string_view(b);
}
template <int N>
Text255 operator+(const BoundedText<N>& a, char b) {
  Text255 r(a);
  r += b;
  return r;
}
template <int N, int M>
Text255 operator+(const BoundedText<N>& a, const BoundedText<M>& b) {
  return a + b.View();
}
template <int N>
Text255 operator+(std::string_view a, const BoundedText<N>& b) {
  Text255 r(a);
  r += b.View();
  return r;
}
template <int N>
Text255 operator+(const char* a, const BoundedText<N>& b) {
  return std::string_view(a) + b;
}

}  // namespace text
