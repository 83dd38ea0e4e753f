// Shared pieces of the fuzz targets: a scratch directory made the working
// directory once, and the check that a write touched only the value places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::fuzzing {

// The directory the target file lives in; the process works in it.
const std::string& FuzzDirectory();

// A byte range [begin, end) of the file that a write may change.
struct Range {
  int64_t begin;
  int64_t end;
};

// Aborts (a finding) when after differs from before outside the ranges, or in size.
void CheckOnlyRangesChanged(const std::string& before, const std::string& after,
                            const std::vector<Range>& allowed, const char* what);

// The value places that ReadDefaults found, as left in the shared state.
std::vector<Range> ValuePlaces();

}  // namespace vantor::fuzzing
