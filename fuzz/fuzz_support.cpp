#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "reference_layout.h"
#include "state/state.h"
#include "run_harness.h"

namespace vantor::fuzzing {

const std::string& FuzzDirectory() {
  static testing::ScratchDir* dir = [] {
    auto* d = new testing::ScratchDir();
    if (chdir(d->path().c_str()) != 0) std::abort();
    return d;
  }();
  return dir->path();
}

void CheckOnlyRangesChanged(const std::string& before, const std::string& after,
                            const std::vector<Range>& allowed, const char* what) {
  if (before.size() != after.size()) {
    std::fprintf(stderr, "%s: size changed from %zu to %zu\n", what, before.size(), after.size());
    std::abort();
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    bool inside = false;
    for (const Range& r : allowed)
      if (static_cast<int64_t>(i) >= r.begin && static_cast<int64_t>(i) < r.end) inside = true;
    if (!inside) {
      std::fprintf(stderr, "%s: byte %zu changed outside the value places\n", what, i);
      std::abort();
    }
  }
}

std::vector<Range> ValuePlaces() {
  std::vector<Range> places;
  for (int i = 1; i <= kFieldCount; ++i)
    if (FieldOffset[i] > 0) {
      int64_t at = static_cast<int64_t>(BlockPosition) + FieldOffset[i];
      places.push_back({at, at + layout::kFields[i].length});
    }
  return places;
}

}  // namespace vantor::fuzzing
