// The shape of the defaults block: how many colour slots and values it
// holds and how far the installer reads. Arrays are indexed as the
// installer counts them, from 1; element 0 is unused.
#pragma once

#include <cstdint>

namespace vantor {

inline constexpr int kColourSlots = 24;  // 1..12 colour adapter, 13..24 monochrome
inline constexpr int kFieldCount = 8;
// The defaults block is read as 255 bytes from BlockPosition; a value whose
// marker ends near their end reaches past them, the colours (24 bytes) the
// furthest.
inline constexpr int kBlockSize = 255;
inline constexpr int kBlockBytesCapacity = kBlockSize + kColourSlots;
using ColourTable = uint8_t[kColourSlots + 1];

// The eight values of the defaults block, in block order: the indices of
// FieldOffset.
enum DefaultsField : int {
  kFieldColours = 1,
  kFieldSort,
  kFieldMask,
  kFieldArchiver,
  kFieldSnow,
  kFieldDirectVideo,
  kFieldConfirmExit,
  kFieldVersion,
};

}  // namespace vantor
