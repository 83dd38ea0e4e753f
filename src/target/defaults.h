// The defaults block of the target: reading it into the DefaultsRecord and
// writing it back in place.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantor {

void ReadDefaults();

// The values WriteDefaults writes: one bit a field (DefaultsField).
constexpr uint16_t DefaultsFieldBit(int field) { return static_cast<uint16_t>(1u << field); }
inline constexpr uint16_t kAllDefaultsFields = 0x1FE;  // fields 1 to 8
// Writes the values of these fields (a script writes only those it names,
// and the version) into a file that still holds what ReadDefaults read;
// else the run ends saying that nothing was written (LoseWrite).
void WriteDefaults(uint16_t fields = kAllDefaultsFields);

// The marker of a defaults value, field 1..8 ("COLORS=", "SORT=", ...).
std::string_view FieldMarkerText(int field);

}  // namespace vantor
