// The reference layout of the defaults block: where the target program's own
// build puts each marker and value, counted from the "C" of "COLORS=". The
// sample target, the test fixtures, the fuzzers and the benchmarks all build
// and check files from this one table; the installer itself finds every
// place from the markers and assumes none of it.
//
//   0 "COLORS=" 7 colours(24) | 31 len "SORT=" 37 sort(2) | 39 len "MASK=" 45 mask(13)
//   58 zero | 59 len "ALTARC=" 67 arc | 68 zero | 69 len "CHKSNOW=" 78 snow
//   79 len "DIRECTVIDEO=" 92 direct | 93 len "QEXIT=" 100 passed-over 101 confirm
//   102 zero | 103 len "XTRUE=" 110 | 111 len "XFALSE=" 119 | 120 zero
//   121 len "VERn=" 127 version(7) | 134 zero | 135 len "NOVICE=" 143 flag
//
// Every marker is stored as a counted text: its length byte comes first.
#pragma once

#include <cstdint>

#include "state/layout.h"

namespace vantor::layout {

struct FieldPlace {
  const char* marker;
  int32_t markerAt;  // the marker's first character
  int32_t valueAt;   // the value's first byte
  int32_t length;    // the value's bytes (a short string: its length byte and places)
};
// Indexed by DefaultsField.
inline constexpr FieldPlace kFields[kFieldCount + 1] = {
    {"", 0, 0, 0},
    {"COLORS=", 0, 7, 24},
    {"SORT=", 32, 37, 2},
    {"MASK=", 40, 45, 13},
    {"ALTARC=", 60, 67, 1},
    {"CHKSNOW=", 70, 78, 1},
    {"DIRECTVIDEO=", 80, 92, 1},
    {"QEXIT=", 94, 101, 1},
    {"VERn=", 122, 127, 7},
};

// The byte between "QEXIT=" and its value, which nothing reads.
inline constexpr int32_t kPassedOverAt = 100;
// Two booleans of the target's own that the installer does not show.
inline constexpr int32_t kTrueMarkerAt = 104, kTrueValueAt = 110;
inline constexpr int32_t kFalseMarkerAt = 112, kFalseValueAt = 119;
// Zero bytes between the counted texts.
inline constexpr int32_t kZerosAt[] = {58, 68, 102, 120, 134};

// The four flags, in the order the switches run; each is one byte right
// behind its marker. NOVICE= follows the block; the others lie further back.
enum Flag : int { kNovice = 0, kVideo, kSortDir, kMouse };
inline constexpr int kFlagCount = 4;
inline constexpr const char* kFlagMarkers[kFlagCount] = {"NOVICE=", "VID=", "INV=", "MSE="};
inline constexpr int32_t kNoviceMarkerAt = 136;

}  // namespace vantor::layout
