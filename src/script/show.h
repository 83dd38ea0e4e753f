// The listing --show prints: the target's path, then every setting the
// target holds, one name=value a line or one JSON object.
#pragma once

#include "script/settings.h"
#include "script/text_forms.h"

namespace vantor {

// Prints the listing on standard output (kept until it is flushed), from
// the DefaultsRecord and the flags as read, the colours in `colours` form.
void PrintSettings(const FlagReadings& flags, bool json, ColourForm colours = ColourForm::Hex);

}  // namespace vantor
