// The colours the installer's own screens use, and the built-in set.
#pragma once

#include <cstdint>

#include "state/layout.h"

namespace vantor {

extern ColourTable WorkingColours;  // what the installer's own screens use
extern ColourTable FactoryColours;  // built-in copy kept by PrepareColours
extern uint8_t ColourRole[13];      // 1..12, derived by ApplyColourRoles

// The built-in factory colours, slots 1..24.
extern const ColourTable kBuiltInColours;

}  // namespace vantor
