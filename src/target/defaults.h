// The defaults block of the target: reading it into the DefaultsRecord and
// writing it back in place.
#pragma once

#include <string_view>

namespace vantor {

void ReadDefaults();
void WriteDefaults();

// The marker of a defaults value, field 1..8 ("COLORS=", "SORT=", ...).
std::string_view FieldMarkerText(int field);

}  // namespace vantor
