// Finding a marker string in the last part of the open target file.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/files.h"

namespace vantor {

struct MarkerScanResult {
  bool Found = false;
  int32_t MarkerPosition = 0;  // meaningful only when Found
};

MarkerScanResult MarkerScan(DosFile& file, std::string_view marker, int32_t backOff);

}  // namespace vantor
