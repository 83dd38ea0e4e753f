// The names the DOS services take: a DOS file name, and a Linux path as it
// stands.
#pragma once

#include <string_view>

#include "platform/pc/short_string.h"

namespace vantor {

using FileName = ShortString<255>;

// A Linux path of any length Linux takes (PATH_MAX), kept with a NUL after
// it: the path --file gives, and the path a look-up found, for messages.
struct HostPath {
  static constexpr int kCapacity = 4095;
  char text[kCapacity + 1] = {};
  int length = 0;

  // Takes as much of s as fits.
  void Assign(std::string_view s) {
    length = static_cast<int>(s.size() < static_cast<size_t>(kCapacity) ? s.size() : kCapacity);
    for (int i = 0; i < length; ++i) text[i] = s[static_cast<size_t>(i)];
    text[length] = '\0';
  }
  std::string_view View() const { return std::string_view(text, static_cast<size_t>(length)); }
  const char* CString() const { return text; }
};

}  // namespace vantor
