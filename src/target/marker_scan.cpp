// The marker scan reads the end of the target through a window of 255 bytes.
// The first window starts `backOff` bytes before the end; each next one starts
// at the last byte of the one before, so neighbouring windows share one byte.
// Places at or past the end of the file repeat the last byte read, and a match
// counts only in a window that was read from the file completely.
#include "target/marker_scan.h"

#include "target/locate.h"

namespace vantor {

namespace {

constexpr int kWindowSize = 255;

}  // namespace

MarkerScanResult MarkerScan(DosFile& file, std::string_view marker, int32_t backOff) {
  MarkerScanResult result;
  const int64_t first = static_cast<int64_t>(FileSizeOf(file)) - backOff;
  if (first < 0) return result;  // shorter than the back-off: nothing is read
  int32_t start = static_cast<int32_t>(first);

  const auto* pattern = reinterpret_cast<const uint8_t*>(marker.data());
  const auto patternLength = static_cast<int32_t>(marker.size());
  uint8_t window[kWindowSize];
  uint8_t lastByte = 0;
  for (;;) {
    SeekFile(file, start);
    for (uint8_t& place : window) {
      if (!AtEndOfFile(file)) lastByte = ReadByte(file);
      place = lastByte;
    }
    const bool reachedEnd = AtEndOfFile(file);
    const int16_t at = FindBytes(window, kWindowSize, pattern, patternLength);
    if (at >= 0) {
      result.MarkerPosition = start + at;
      result.Found = result.MarkerPosition > 0 && !reachedEnd;
      return result;
    }
    start = FilePosition(file) - 1;
    if (reachedEnd) return result;
  }
}

}  // namespace vantor
