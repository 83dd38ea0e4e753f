// Builds target program files for tests: filler bytes with a defaults block
// laid out like the installer's own reference block, and the four flag
// markers, each knob settable so that one edge case is one row of a table.
// The block is laid out as reference_layout.h says; every other byte is filler that never holds "=", so no marker appears by
// chance. Bytes that would fall outside the file are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory_files.h"
#include "platform/stdio/batch_host.h"
#include "platform/pc/console_host.h"
#include "quiet_host.h"
#include "reference_layout.h"
#include "run_harness.h"

namespace vantor::testing {

struct FlagShape {
  bool present = true;
  // Bytes from the marker's first byte to the end of the file (the marker
  // starts at size - fromEnd). 0 for NOVICE: its place in the reference
  // layout, right after the block (block + 136).
  int32_t fromEnd = 0;
  uint8_t value = 1;
};

// Raw bytes placed at a file offset after everything else (for doubled
// markers, markers cut by the block's end, damage of any kind).
struct Patch {
  int32_t at = 0;
  std::string bytes;
};

struct TargetShape {
  int32_t size = 2048;
  bool withBlock = true;
  int32_t blockFromEnd = 350;  // BlockPosition = size - blockFromEnd
  // Per field 1..8: whether its marker is written as it should be (a missing
  // marker is written in lower case, so its place keeps its shape).
  std::array<bool, 9> fieldPresent = {true, true, true, true, true, true, true, true, true};

  std::string colours;          // 24 bytes; empty: the built-in colours
  uint8_t sortLow = 1, sortHigh = 0;
  std::string mask;             // 13 bytes: length and 12 places; empty: "*.*"
  uint8_t archiver = 1;
  uint8_t snow = 0;
  uint8_t directVideo = 1;
  uint8_t passedOver = 0xEE;    // the byte behind "QEXIT=" that is never read
  uint8_t confirmExit = 1;
  std::string version;          // 7 bytes: length and 6 places; empty: "3.1H"

  // NOVICE (reference place), VID, INV, MSE: clear of every window seam.
  std::array<FlagShape, 4> flags = {FlagShape{true, 0, 1}, FlagShape{true, 1200, 1},
                                   FlagShape{true, 1000, 0}, FlagShape{true, 700, 1}};
  std::vector<Patch> patches;
  uint32_t fillerSeed = 12345;

  // File offset of a place in the block, for patches.
  int32_t BlockAt(int32_t offset) const { return size - blockFromEnd + offset; }
};

struct TargetFile {
  std::string bytes;
  int32_t blockPosition = -1;                // file offset of the "C" of "COLORS="
  std::array<int32_t, 9> valueAt = {};       // file offset of each value 1..8 (-1: no block)
  std::array<int32_t, 4> markerAt = {};      // file offset of each flag marker (-1: absent)
  std::array<int32_t, 4> flagAt = {};        // file offset of each flag byte (-1: absent)

  void WriteTo(const std::string& path) const;
  uint8_t ByteAt(int32_t offset) const { return static_cast<uint8_t>(bytes.at(static_cast<size_t>(offset))); }
};

TargetFile BuildTarget(const TargetShape& shape = {});

// Stored forms of the short-string values: the length byte, then the places
// (text first, the rest `fill`). The length byte may be given separately to
// make it disagree with the text.
std::string MaskBytes(std::string_view text, char fill = '\0');
std::string VersionBytes(std::string_view text, char fill = '\0');
std::string StoredString(int capacity, int lengthByte, std::string_view places, char fill = '\0');

// The built-in colours, slots 1..24.
std::string BuiltInColourBytes();

// Where a scene's files live: on the real file system, in a scratch
// directory, or in memory (memory_files.h), in a directory of its own there.
enum class SceneFiles { Real, Memory };

// A directory made the working directory for calling the target engine
// directly, with the DOS services given an environment and the installer's
// own path. The working directory comes back afterwards.
class TargetScene {
 public:
  explicit TargetScene(SceneFiles files = SceneFiles::Real);
  ~TargetScene();
  TargetScene(const TargetScene&) = delete;
  TargetScene& operator=(const TargetScene&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  // The environment strings (NAME=value, in host form) and the installer's
  // own path that the next Console() gives the DOS services.
  void SetEnvironment(std::vector<std::string> environment,
                      std::string ownPath = "/nonexistent/vantor");
  // A fresh console, state and host with these keys, and the DOS services
  // set up as above. Returns the host (valid until the next call).
  BatchHost& Console(std::string_view keys, bool monochrome = false);

 private:
  std::unique_ptr<MemoryFiles> memory_;
  std::optional<ScratchDir> dir_;
  std::string path_;
  std::string saved_;
  std::vector<std::string> environment_;
  std::string ownPath_ = "/nonexistent/vantor";
};

// A quiet host that lets a test act while a key is awaited: look at the
// screen, or change files behind the run's back. It also notes the stack
// depth of every wait, so that a loop that should not recurse can be checked.
class KeyHookHost : public QuietHost {
 public:
  explicit KeyHookHost(std::string_view keys) : QuietHost(keys) {}
  // Installs this host on the console (after TargetScene::Console).
  void Install();

  int NextKey() override;

  // Called with the number of keys handed out so far, before the next one.
  std::function<void(size_t)> onKey;
  std::vector<uintptr_t> waitFrames;  // frame address of every wait
};

}  // namespace vantor::testing
