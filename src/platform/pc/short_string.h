// Fixed-capacity strings stored the way the target file stores its texts:
// one length byte followed by N character places.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/pc/ascii.h"

namespace vantor {

// A text of at most N characters. Assigning a longer value cuts it to N.
// The places after the text keep whatever they held: they are carried along
// with the string, as the file format expects. A stored length byte above N
// (possible only when read from a file) is kept unchanged in `length`, but
// every operation looks at no more than the N places it owns.
template <int N>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "capacity is 1 to 255");
  static constexpr int kCapacity = N;

  uint8_t length = 0;  // the stored length byte, possibly above N
  char text[N] = {};   // the character places

  ShortString() = default;
  ShortString(std::string_view s) { Assign(s); }  // NOLINT: implicit by design
  template <int M>
  ShortString(const ShortString<M>& other) { Assign(other.View()); }  // NOLINT

  ShortString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  template <int M>
  ShortString& operator=(const ShortString<M>& other) {
    Assign(other.View());
    return *this;
  }

  // The length that can be used: the stored length byte, at most N.
  int Length() const { return length < N ? length : N; }
  bool Empty() const { return Length() == 0; }
  std::string_view View() const { return std::string_view(text, static_cast<size_t>(Length())); }

  // 1-based access to a character place (1..N), as the algorithms count.
  char At(int position) const { return text[position - 1]; }
  void SetAt(int position, char c) { text[position - 1] = c; }

  void Clear() { length = 0; }

  void Assign(std::string_view s) {
    size_t n = s.size() < static_cast<size_t>(N) ? s.size() : static_cast<size_t>(N);
    if (n > 0) std::memmove(text, s.data(), n);
    length = static_cast<uint8_t>(n);
  }

  // Appends as much of s as fits.
  void Append(std::string_view s) {
    int used = Length();
    size_t room = static_cast<size_t>(N - used);
    size_t n = s.size() < room ? s.size() : room;
    if (n > 0) std::memmove(text + used, s.data(), n);
    length = static_cast<uint8_t>(used + static_cast<int>(n));
  }
  void Append(char c) { Append(std::string_view(&c, 1)); }
  template <int M>
  void Append(const ShortString<M>& other) {
    Append(other.View());
  }

  // Removes the character at 1-based position (within the current length).
  void Delete(int position) {
    int len = Length();
    if (position < 1 || position > len) return;
    std::memmove(text + position - 1, text + position, static_cast<size_t>(len - position));
    length = static_cast<uint8_t>(len - 1);
  }

  // Inserts c in front of 1-based position; the text must have room.
  void Insert(int position, char c) {
    int len = Length();
    if (len >= N || position < 1 || position > len + 1) return;
    std::memmove(text + position, text + position - 1, static_cast<size_t>(len - position + 1));
    text[position - 1] = c;
    length = static_cast<uint8_t>(len + 1);
  }

  // 1-based position of the first occurrence of c within the length, 0 if none.
  int Find(char c) const {
    for (int i = 0; i < Length(); ++i)
      if (text[i] == c) return i + 1;
    return 0;
  }

  // Letters a to z become capitals; no other character changes.
  void UpperCase() {
    for (int i = 0; i < Length(); ++i) text[i] = AsciiUpper(text[i]);
  }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
};

// Builds a string from pieces without leaving the fixed capacity.
template <int N, typename... Pieces>
ShortString<N> Concat(const Pieces&... pieces) {
  ShortString<N> result;
  (result.Append(pieces), ...);
  return result;
}

}  // namespace vantor
