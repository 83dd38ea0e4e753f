/*
 * Builds target program files byte by byte and gives tests a working directory to use them in. A
 * target starts as repeatable filler, over which come the defaults block, the flags and last the
 * patches, so later steps overwrite earlier ones. The offsets of what was placed are returned with
 * the bytes. A scene enters its directory when made and goes back when destroyed; in between, its
 * console call resets the console state and then sets up the DOS services.
 */
#include "target_fixture.h"

#include <utility>
#include <stdexcept>

#include "platform/dos/process.h"
#include "platform/pc/ascii.h"
#include "state/colours.h"
#include "state/layout.h"

namespace vantor::testing {

namespace {

// Writes into a string it does not own and never changes its size, so the file keeps the length
// its shape asked for.
class Layout {
 public:
  explicit Layout(std::string& bytes) : bytes_(bytes) {}
  // Puts bytes at a file offset; whatever falls outside the file is dropped.
  void Put(int64_t at, std::string_view piece) {
    for (size_t i = 0; i < piece.size(); ++i) {
      // Signed 64-bit arithmetic keeps an offset before the file negative instead of wrapping.
      // Five bytes put at -2 lose the first two, and the rest land at 0, 1 and 2.
      int64_t p = at + static_cast<int64_t>(i);
      if (p >= 0 && p < static_cast<int64_t>(bytes_.size())) bytes_[static_cast<size_t>(p)] = piece[i];
    }
  }
  void PutByte(int64_t at, uint8_t value) { Put(at, std::string(1, static_cast<char>(value))); }
  // A marker preceded by its length byte, as the target stores its texts.
  void PutMarker(int64_t at, std::string_view marker, bool present) {
    // The offset is that of the text, so the length goes one byte before it: "XTRUE=" at 100 puts
    // 6 at 99 and the text at 100 to 105.
    PutByte(at - 1, static_cast<uint8_t>(marker.size()));
    std::string text(marker);
    if (!present)
      for (char& c : text) c = AsciiLower(c);
    Put(at, text);
  }

 private:
  std::string& bytes_;
};

// Stops a test whose value has the wrong length, which would otherwise spill over its neighbours
// in the block. The fallback is measured too.
std::string Exactly(std::string_view given, size_t size, std::string_view fallback) {
  std::string value(given.empty() ? fallback : given);
  if (value.size() != size) throw std::invalid_argument("fixture value of the wrong size");
  return value;
}

}  // namespace

// The result is capacity + 1 bytes long whatever the text: longer text is cut, shorter text is
// filled up. Capacity 6, length byte 9 and "3.1H" give the byte 9, four characters and two fill
// bytes.
std::string StoredString(int capacity, int lengthByte, std::string_view places, char fill) {
  std::string stored(1, static_cast<char>(static_cast<uint8_t>(lengthByte)));
  std::string body(places.substr(0, static_cast<size_t>(capacity)));
  body.resize(static_cast<size_t>(capacity), fill);
  return stored + body;
}

// The length byte is the full length of the text even when the text is cut: 14 characters give the
// byte 14 and 12 places.
std::string MaskBytes(std::string_view text, char fill) {
  return StoredString(12, static_cast<int>(text.size()), text, fill);
}

std::string VersionBytes(std::string_view text, char fill) {
  return StoredString(6, static_cast<int>(text.size()), text, fill);
}

std::string BuiltInColourBytes() {
  // Slot 0 is skipped, since the file holds the slots from 1 on.
  return std::string(reinterpret_cast<const char*>(kBuiltInColours + 1), kColourSlots);
}

TargetFile BuildTarget(const TargetShape& shape) {
  TargetFile file;
  file.bytes.resize(static_cast<size_t>(shape.size < 0 ? 0 : shape.size));
  // The filler depends on the seed alone, so the same shape gives the same bytes every time.
  uint32_t state = shape.fillerSeed;
  for (char& c : file.bytes) {
    state = state * 1103515245u + 12345u;
    auto byte = static_cast<uint8_t>(state >> 16);
    // Replaced after the byte is taken from the state, so the sequence itself goes on unchanged.
    if (byte == '=') byte = '<';
    c = static_cast<char>(byte);
  }

  Layout fileLayout(file.bytes);
  // With the default shape this is 2048 - 350 = 1698.
  const int64_t block = static_cast<int64_t>(shape.size) - shape.blockFromEnd;
  file.blockPosition = shape.withBlock ? static_cast<int32_t>(block) : -1;
  file.valueAt.fill(-1);
  if (shape.withBlock) {
    const auto& present = shape.fieldPresent;
    // The empty first entry lines the values up with kFields, whose fields are numbered from 1.
    const std::string values[kFieldCount + 1] = {
        "",
        Exactly(shape.colours, 24, BuiltInColourBytes()),
        std::string{static_cast<char>(shape.sortLow), static_cast<char>(shape.sortHigh)},
        Exactly(shape.mask, 13, MaskBytes("*.*")),
        std::string(1, static_cast<char>(shape.archiver)),
        std::string(1, static_cast<char>(shape.snow)),
        std::string(1, static_cast<char>(shape.directVideo)),
        std::string(1, static_cast<char>(shape.confirmExit)),
        Exactly(shape.version, 7, VersionBytes("3.1H")),
    };
    for (int i = 1; i <= kFieldCount; ++i) {
      const layout::FieldPlace& place = layout::kFields[i];
      fileLayout.PutMarker(block + place.markerAt, place.marker, present[static_cast<size_t>(i)]);
      fileLayout.Put(block + place.valueAt, values[i]);
    }
    fileLayout.PutByte(block + layout::kPassedOverAt, shape.passedOver);
    fileLayout.PutMarker(block + layout::kTrueMarkerAt, "XTRUE=", true);
    fileLayout.PutByte(block + layout::kTrueValueAt, 1);
    fileLayout.PutMarker(block + layout::kFalseMarkerAt, "XFALSE=", true);
    fileLayout.PutByte(block + layout::kFalseValueAt, 0);
    for (int32_t zero : layout::kZerosAt) fileLayout.PutByte(block + zero, 0);
    // The offsets are recorded even for a value that falls outside the file and was dropped by
    // Put.
    for (int i = 1; i <= kFieldCount; ++i)
      file.valueAt[static_cast<size_t>(i)] = static_cast<int32_t>(block + layout::kFields[i].valueAt);
  }

  for (int flag = 0; flag < 4; ++flag) {
    const FlagShape& f = shape.flags[static_cast<size_t>(flag)];
    const std::string_view marker = layout::kFlagMarkers[flag];
    // Both start at -1, which is what an absent flag keeps.
    file.markerAt[static_cast<size_t>(flag)] = file.flagAt[static_cast<size_t>(flag)] = -1;
    if (!f.present) continue;
    // A distance of 0 puts NOVICE at its place by the block. Otherwise the distance counts back
    // from the end: 1200 in 2048 bytes gives 848.
    int64_t at = (flag == layout::kNovice && f.fromEnd == 0) ? block + layout::kNoviceMarkerAt
                                                        : static_cast<int64_t>(shape.size) - f.fromEnd;
    fileLayout.PutMarker(at, marker, true);
    fileLayout.PutByte(at + static_cast<int64_t>(marker.size()), f.value);
    file.markerAt[static_cast<size_t>(flag)] = static_cast<int32_t>(at);
    file.flagAt[static_cast<size_t>(flag)] = static_cast<int32_t>(at + static_cast<int64_t>(marker.size()));
  }

  // Patches go in list order, so where two overlap the later one stays. They do not change the
  // recorded offsets.
  for (const Patch& patch : shape.patches) fileLayout.Put(patch.at, patch.bytes);
  return file;
}

void TargetFile::WriteTo(const std::string& path) const {
  if (!WriteFileBytes(path, bytes)) throw std::runtime_error("cannot write fixture " + path);
}

TargetScene::TargetScene(SceneFiles files) {
  if (files == SceneFiles::Memory) {
    // A directory of its own, in the in-memory file system in place (that
    // of an enclosing scene) or in a new one.
    static int scenes = 0;
    // A nested scene finds the files of the outer one in place and does not own them; the counter
    // gives it a directory of its own.
    if (CurrentMemoryFiles() == nullptr) memory_ = std::make_unique<MemoryFiles>();
    path_ = "/scene" + std::to_string(++scenes);
    MakeDirectories(path_);
  } else {
    dir_.emplace();
    path_ = dir_->path();
  }
  // Taken after the file system is in place and before the directory changes, so it names where to
  // return to.
  saved_ = CurrentDirectory();
  EnterDirectory(path_);
}

TargetScene::~TargetScene() {
  if (memory_) return;  // the whole tree goes with it
  // An exception leaving a destructor would end the test process. The directory is left here, in
  // the body, before dir_ is destroyed and removes it.
  try {
    EnterDirectory(saved_);
  } catch (...) {
    // Nothing sensible is left to do in a destructor.
  }
}

void TargetScene::SetEnvironment(std::vector<std::string> environment, std::string ownPath) {
  environment_ = std::move(environment);
  ownPath_ = std::move(ownPath);
}

BatchHost& TargetScene::Console(std::string_view keys, bool monochrome) {
  // The same order as a full run: console and state first, then the DOS services.
  BatchHost& host = FreshConsole(keys, monochrome);
  std::vector<const char*> envp;
  for (const std::string& e : environment_) envp.push_back(e.c_str());
  envp.push_back(nullptr);
  const char* argv[] = {"vantor", nullptr};
  InitDosServices(1, argv, envp.data(), ownPath_.c_str());
  return host;
}

// Takes the place of the host that Console installed and leaves the rest of the state alone.
void KeyHookHost::Install() { InstallConsoleHost(this); }

int KeyHookHost::NextKey() {
  // Waits reached from the same call depth note the same address, while a loop that calls itself
  // gives a new one at every turn.
  waitFrames.push_back(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  if (onKey) onKey(KeysTaken());
  return QuietHost::NextKey();
}

}  // namespace vantor::testing
