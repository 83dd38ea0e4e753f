// Every key code in one place: the plain characters the installer reacts
// to, the scan codes of the extended keys (which arrive as a 0 followed by
// the scan code), and the results a host gives besides the PC codes 0..255.
#pragma once

#include <cstdint>

namespace vantor {

// Plain key codes.
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEsc = 27;
inline constexpr uint8_t kKeySpace = 32;

// Scan codes of the extended keys.
inline constexpr uint8_t kScanBackTab = 15;
inline constexpr uint8_t kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF5 = 63,
                         kScanF6 = 64, kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68,
                         kScanF11 = 133, kScanF12 = 134;
inline constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanPageUp = 73, kScanLeft = 75,
                         kScanRight = 77, kScanEnd = 79, kScanDown = 80, kScanPageDown = 81,
                         kScanInsert = 82, kScanDelete = 83;

// The menus read a 0 as the scan code after it, so these codes are the
// cursor keys there (and so are the letters H, P, K and M).
inline constexpr uint8_t kKeyUp = kScanUp;
inline constexpr uint8_t kKeyDown = kScanDown;
inline constexpr uint8_t kKeyLeft = kScanLeft;
inline constexpr uint8_t kKeyRight = kScanRight;

// What a host gives besides the PC codes.
inline constexpr int kKeyBreak = -1;     // Ctrl-Break (Ctrl-C; the end of piped input)
inline constexpr int kKeyLoneZero = -2;  // Ctrl-Space: a 0 with no scan code after it
inline constexpr int kKeySuspend = -3;   // Ctrl-Z

}  // namespace vantor
