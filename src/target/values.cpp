/*
 * Holds the text tables for the sort choices and archive utilities, and sets and clears the
 * version mark. A sort choice indexes its table directly, while utility codes have a gap and are
 * searched for, so a code without an entry gives an empty text. Marking changes the caller's
 * string in place.
 */
#include "target/values.h"

namespace vantor {

const char* const SortChoiceNames[kLastSortChoice + 1] = {
    "Unsorted    ", "by Name     ", "by Extension", "by Size     ", "by Date     ",
};

// Keep the codes ascending: NextArcUtility takes the first entry above the current code, so 2
// leads to 4 and 4 back to 0.
const ArcUtilityNames kArcUtilities[kNamedArcUtilities] = {
    {0, "ARCx", "Holen ARCx        "},
    {1, "PKARC", "Marl PKARC/PKXARC "},
    {2, "PKPAK", "Marl PKPAK/PKUNPAK"},
    {4, "PAK", "NoGate PAK        "},
};

namespace {

// A sort choice read from the target may lie outside the named ones; the
// menu and the summary then say so rather than showing blanks.
constexpr const char* kUnknownSortChoice = "Unknown     ";

const ArcUtilityNames* FindArcUtility(uint8_t code) {
  for (const ArcUtilityNames& utility : kArcUtilities)
    if (utility.code == code) return &utility;
  return nullptr;
}

}  // namespace

const char* SortChoiceText(int16_t sortChoice) {
  if (sortChoice < 0 || sortChoice > kLastSortChoice) return kUnknownSortChoice;
  return SortChoiceNames[sortChoice];
}

// Takes only 0 to kLastSortChoice, as the index is not checked here.
std::string_view SortChoiceName(int16_t sortChoice) {
  std::string_view name = SortChoiceNames[sortChoice];
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

int16_t NextSortChoice(int16_t sortChoice) {
  // One up as the 16-bit value it is: 32767 wraps to the negative end.
  const auto next = static_cast<int16_t>(static_cast<uint16_t>(sortChoice) + 1u);
  // From -3 the step gives -2 and so the last choice; from -1 it gives 0, which stands.
  if (next < 0) return kLastSortChoice;
  if (next > kLastSortChoice) return 0;
  return next;
}

const char* ArcUtilityName(uint8_t code) {
  const ArcUtilityNames* utility = FindArcUtility(code);
  return utility != nullptr ? utility->name : "";
}

const char* ArcUtilityLabel(uint8_t code) {
  const ArcUtilityNames* utility = FindArcUtility(code);
  return utility != nullptr ? utility->label : "";
}

uint8_t NextArcUtility(uint8_t code) {
  for (const ArcUtilityNames& utility : kArcUtilities)
    if (utility.code > code) return utility.code;
  return kArcUtilities[0].code;
}

bool VersionMarked(const ShortString<6>& version) { return version.At(1) == 'M'; }

void MarkVersion(ShortString<6>& version) {
  const int newLength = version.Length() < 6 ? version.Length() + 1 : 6;
  // Runs from the back so that each character is copied before its place is overwritten.
  for (int place = newLength; place >= 2; --place) version.SetAt(place, version.At(place - 1));
  version.SetAt(1, 'M');
  version.length = static_cast<uint8_t>(newLength);
}

void UnmarkVersion(ShortString<6>& version) {
  // The length counts too, since VersionMarked looks at the first place even when the text is
  // empty.
  if (version.Length() > 0 && VersionMarked(version)) version.Delete(1);
}

}  // namespace vantor
