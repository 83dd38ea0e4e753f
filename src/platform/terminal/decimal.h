// Numbers written into the bytes sent to a terminal: plain decimal digits,
// whatever the locale, appended without a string of their own (the frames
// format several for every cell that changes).
#pragma once

#include <string>

namespace vantor {

inline void AppendDecimal(std::string& out, unsigned n) {
  char digits[10];  // the most an unsigned has
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) out += digits[--count];
}

}  // namespace vantor
