// The simulated file-manager screen.
#pragma once

namespace vantor {

void SampleDisplay(bool withSettingLine);

}  // namespace vantor
