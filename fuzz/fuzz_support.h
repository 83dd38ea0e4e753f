// Shared pieces of the fuzz targets: the in-memory file system they run on,
// the quiet console a piece of the core runs on, and the check that a write
// touched only the value places.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::fuzzing {

// The directory that holds the target, in an in-memory file system made
// once for the whole process, which the DOS services use and work in.
const std::string& FuzzDirectory();

// A fresh run on the quiet host with these keys (Ctrl-Break after them),
// the DOS services set up with PATH empty, for calling the core directly.
void QuietRun(std::string_view keys);

// A byte range [begin, end) of the file that a write may change.
struct Range {
  int64_t begin;
  int64_t end;
};

// Whether the run wrote into the target at all (the host saw a write).
bool TargetWritten();

// Aborts (a finding) when after differs from before outside the ranges, or in size.
void CheckOnlyRangesChanged(const std::string& before, const std::string& after,
                            const std::vector<Range>& allowed, const char* what);

// The value places that ReadDefaults found, as left in the shared state.
std::vector<Range> ValuePlaces();

}  // namespace vantor::fuzzing
