// The defaults block of the target: reading it into the DefaultsRecord and
// writing it back in place.
#pragma once

namespace vantor {

void ReadDefaults();
void WriteDefaults();

}  // namespace vantor
