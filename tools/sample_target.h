// A sample target program file for trying VANTOR without the real program:
// a DOS executable with code- and data-like filler, the defaults block with
// the built-in colours and the four flag markers, all deterministic.
#pragma once

#include <cstdint>
#include <string>

namespace vantor::sample {

// Where the sample keeps what VANTOR looks for, as file offsets.
struct SampleLayout {
  int32_t size = 0;
  int32_t blockPosition = 0;  // the "C" of "COLORS="
  int32_t noviceMarker = 0, videoMarker = 0, sortDirMarker = 0, mouseMarker = 0;
};

// The bytes of the sample target; where it keeps what VANTOR looks for, if asked.
std::string SampleTargetBytes(SampleLayout* where = nullptr);

// Writes the sample to path. False, with a reason in *error, on failure.
bool WriteSampleTarget(const std::string& path, std::string* error);

}  // namespace vantor::sample
