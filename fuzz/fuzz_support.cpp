/*
 * Sets up the in-memory directory and console that fuzz targets run on, and aborts the process
 * when a write strays. QuietRun makes sure the directory exists before it starts the DOS services.
 * ValuePlaces turns offsets in shared state into ranges that CheckOnlyRangesChanged can take as
 * its allowed list, so call it only after those offsets are filled in.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_faults.h"
#include "memory_files.h"
#include "platform/dos/process.h"
#include "quiet_host.h"
#include "reference_layout.h"
#include "state/layout.h"
#include "state/target_access.h"
#include "run_harness.h"

namespace vantor::fuzzing {

const std::string& FuzzDirectory() {
  static const std::string directory = [] {
    auto* files = new testing::MemoryFiles();  // for the life of the process
    files->MakeDirectories("/fuzz");
    files->ChangeDirectory("/fuzz");
    return std::string("/fuzz");
  }();
  return directory;
}

void QuietRun(std::string_view keys) {
  static testing::QuietHost host;
  static const char* const kEnvironment[] = {"PATH=", nullptr};
  static const char* const kArguments[] = {"vantor", nullptr};
  FuzzDirectory();
  // The host outlives the call, so assigning a new one keeps keys from an earlier run out of this
  // one.
  host = testing::QuietHost(keys);
  testing::PrepareConsole(host);
  InitDosServices(1, kArguments, kEnvironment, "/nonexistent/vantor");
}

void CheckOnlyRangesChanged(const std::string& before, const std::string& after,
                            const std::vector<Range>& allowed, const char* what) {
  if (before.size() != after.size()) {
    std::fprintf(stderr, "%s: size changed from %zu to %zu\n", what, before.size(), after.size());
    std::abort();
  }
  // The stretches between the allowed ranges must be equal, byte for byte.
  std::vector<Range> ranges = allowed;
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
  // An empty range at the end makes the loop compare the tail too. With 10 bytes and ranges [2,4)
  // and [3,6), it compares 0..2 and 6..10.
  ranges.push_back({static_cast<int64_t>(before.size()), static_cast<int64_t>(before.size())});
  size_t from = 0;
  for (const Range& r : ranges) {
    const size_t to = static_cast<size_t>(std::clamp<int64_t>(r.begin, 0, static_cast<int64_t>(before.size())));
    if (to > from && std::memcmp(before.data() + from, after.data() + from, to - from) != 0) {
      size_t i = from;
      while (before[i] == after[i]) ++i;
      std::fprintf(stderr, "%s: byte %zu changed outside the value places\n", what, i);
      std::abort();
    }
    // Taking the maximum keeps a range nested in an earlier one from moving the start back.
    from = std::max(from, static_cast<size_t>(std::clamp<int64_t>(r.end, 0, static_cast<int64_t>(before.size()))));
  }
}

bool TargetWritten() { return testing::CallsOf(testing::HostCall::Pwrite) > 0; }

std::vector<Range> ValuePlaces() {
  std::vector<Range> places;
  for (int i = 1; i <= kFieldCount; ++i)
    if (FieldOffset[i] > 0) {
      // Offsets count from the block's start; fields at zero or below are skipped.
      int64_t at = static_cast<int64_t>(BlockPosition) + FieldOffset[i];
      places.push_back({at, at + layout::kFields[i].length});
    }
  return places;
}

}  // namespace vantor::fuzzing
