// Code page 437 to Unicode, for hosts that show the PC screen as text.
#pragma once

#include <cstdint>

namespace vantor {

// The Unicode form of each PC character (0 shows as a blank).
extern const char16_t kCp437ToUnicode[256];
// Writes the UTF-8 form of a PC character (1 to 3 bytes); returns the count.
int EncodeUtf8(uint8_t pcChar, char* out);

}  // namespace vantor
