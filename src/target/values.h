// The named values of the defaults block: the sort choices, the archive
// utilities the target knows, and the mark a configured target's version
// carries. The menu, the summary, the scripts and the write all take them
// from here.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/short_string.h"

namespace vantor {

// The sort choices with names, 0 to kLastSortChoice; the names are padded
// to 12 places, as the menu and the summary show them.
inline constexpr int16_t kLastSortChoice = 4;
extern const char* const SortChoiceNames[kLastSortChoice + 1];
// The 12-place text shown for a sort choice, also outside the named ones.
const char* SortChoiceText(int16_t sortChoice);
// A named sort choice's name without the blanks that pad it.
std::string_view SortChoiceName(int16_t sortChoice);
// The choice the menu's cycle goes to next: one up; past the last named
// one the first, below the first (from a negative one) the last.
int16_t NextSortChoice(int16_t sortChoice);

// The archive utilities with names, by their code in the file, in the
// order the menu's cycle takes them.
struct ArcUtilityNames {
  uint8_t code;
  const char* name;   // the short name: "ARCx", as the summary shows it
  const char* label;  // the menu's, 18 places
};
inline constexpr int kNamedArcUtilities = 4;
extern const ArcUtilityNames kArcUtilities[kNamedArcUtilities];
// The short name and the menu's label of a code; "" for a code without.
const char* ArcUtilityName(uint8_t code);
const char* ArcUtilityLabel(uint8_t code);
// The code the menu's cycle goes to next: the next named code above this
// one, after the last the first.
uint8_t NextArcUtility(uint8_t code);

// A configured target carries its version with a leading "M": the write
// puts it there, the menu and the summary show the version without it.
// Marked: the first of the six places holds "M", whatever the length, so
// that a write never marks a version twice.
bool VersionMarked(const ShortString<6>& version);
// Puts the "M" in front of the text, cut to six characters; the places
// after the new length keep what they held.
void MarkVersion(ShortString<6>& version);
// Takes one leading "M" of the text away.
void UnmarkVersion(ShortString<6>& version);

}  // namespace vantor
