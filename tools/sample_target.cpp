#include "sample_target.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

#include "reference_layout.h"
#include "state/colours.h"
#include "state/layout.h"

namespace vantor::sample {

namespace {

constexpr int32_t kSize = 39731;
constexpr int32_t kHeaderSize = 512;          // 32 paragraphs
constexpr int32_t kDataStart = kSize - 2048;  // the initialised data, up to the end
constexpr int32_t kBlockFromEnd = 380;        // within the last 400 bytes, complete
constexpr int32_t kVideoFromEnd = 1180;       // VID=, INV=, MSE= clear of the seams
constexpr int32_t kSortDirFromEnd = 960;      // of the windows at S-1096, S-842,
constexpr int32_t kMouseFromEnd = 720;        // S-588 and S-334
constexpr int kRelocations = 24;

// Texts of the data segment; none holds "=", so no marker appears by chance.
constexpr const char* kDataTexts[] = {
    "Brisko 3.1H",
    "Not enough memory",
    "Insufficient disk space",
    "Copy",
    "Move",
    "Delete",
    "Rename",
    "Tag",
    "Untag",
    "Sort",
    "Mask",
    "Volume label",
    "Are you sure?  Y/N",
    "Press any key to continue",
    "Directory not found",
    "Drive not ready",
    "Archive utility not found",
    "*.*",
    "..",
};

class Pseudo {
 public:
  explicit Pseudo(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  uint8_t Byte() { return static_cast<uint8_t>(Next() >> 11); }

 private:
  uint32_t state_;
};

void PutWord(std::string& bytes, int32_t at, uint16_t value) {
  bytes[static_cast<size_t>(at)] = static_cast<char>(value & 0xFF);
  bytes[static_cast<size_t>(at + 1)] = static_cast<char>(value >> 8);
}

void Put(std::string& bytes, int32_t at, std::string_view piece) {
  bytes.replace(static_cast<size_t>(at), piece.size(), piece);
}

// A text stored with its length byte in front, as the program keeps them.
void PutCounted(std::string& bytes, int32_t at, std::string_view text) {
  bytes[static_cast<size_t>(at)] = static_cast<char>(text.size());
  Put(bytes, at + 1, text);
}

void PutHeader(std::string& bytes, Pseudo& random) {
  Put(bytes, 0, "MZ");
  PutWord(bytes, 0x02, static_cast<uint16_t>(kSize % 512));        // bytes on the last page
  PutWord(bytes, 0x04, static_cast<uint16_t>((kSize + 511) / 512));  // pages
  PutWord(bytes, 0x06, kRelocations);
  PutWord(bytes, 0x08, kHeaderSize / 16);                          // header paragraphs
  PutWord(bytes, 0x0A, 0x0240);                                    // minimum extra paragraphs
  PutWord(bytes, 0x0C, 0xFFFF);                                    // maximum extra paragraphs
  const auto imageParagraphs = static_cast<uint16_t>((kSize - kHeaderSize + 15) / 16);
  PutWord(bytes, 0x0E, imageParagraphs);                           // stack segment after the image
  PutWord(bytes, 0x10, 0x4000);                                    // stack pointer
  PutWord(bytes, 0x12, 0);                                         // checksum
  PutWord(bytes, 0x14, 0x0010);                                    // entry offset
  PutWord(bytes, 0x16, 0x0000);                                    // entry segment
  PutWord(bytes, 0x18, 0x001C);                                    // relocation table
  PutWord(bytes, 0x1A, 0);                                         // overlay number
  const uint16_t codeParagraphs = static_cast<uint16_t>((kDataStart - kHeaderSize) / 16);
  for (int i = 0; i < kRelocations; ++i) {
    PutWord(bytes, 0x1C + 4 * i, static_cast<uint16_t>((random.Next() % 0x0FF0) & ~1u));
    PutWord(bytes, 0x1E + 4 * i, static_cast<uint16_t>(random.Next() % codeParagraphs));
  }
}

// Instruction-like filler: common 8086 opcodes with operands, procedures
// opened and closed the usual way.
void PutCode(std::string& bytes, Pseudo& random, int32_t from, int32_t to) {
  static constexpr uint8_t kOpcodes[] = {0x8B, 0x89, 0x50, 0x53, 0x51, 0x52, 0x58, 0x5B, 0x59,
                                         0x5A, 0xB8, 0xBA, 0xE8, 0x74, 0x75, 0xEB, 0x3B, 0x83,
                                         0xC4, 0xFF, 0x26, 0xC7, 0x8E, 0x1E, 0x06, 0x07, 0x1F};
  int32_t at = from;
  auto emit = [&](uint8_t b) {
    if (at < to) bytes[static_cast<size_t>(at++)] = static_cast<char>(b == '=' ? 0x3C : b);
  };
  while (at < to) {
    emit(0x55);  // push bp
    emit(0x89);  // mov bp, sp
    emit(0xE5);
    const uint32_t length = 8 + random.Next() % 56;
    for (uint32_t i = 0; i < length && at < to; ++i) {
      emit(kOpcodes[random.Next() % sizeof kOpcodes]);
      const uint32_t operands = random.Next() % 3;
      for (uint32_t k = 0; k < operands; ++k) emit(random.Byte());
    }
    emit(0x89);  // mov sp, bp
    emit(0xEC);
    emit(0x5D);  // pop bp
    emit(random.Next() % 4 == 0 ? 0xCB : 0xC3);
  }
}

void PutFlag(std::string& bytes, int32_t at, std::string_view marker, uint8_t value) {
  PutCounted(bytes, at - 1, marker);
  bytes[static_cast<size_t>(at + static_cast<int32_t>(marker.size()))] = static_cast<char>(value);
}

// The defaults block, laid out like the installer's own, with the factory
// colours, sort by name, mask "*.*", the first archiver, no snow check,
// direct screen writes, quit confirmation and version 3.1H.
void PutDefaultsBlock(std::string& bytes, int32_t block) {
  using namespace layout;
  for (int i = 1; i <= kFieldCount; ++i) PutCounted(bytes, block + kFields[i].markerAt - 1, kFields[i].marker);
  Put(bytes, block + kFields[kFieldColours].valueAt,
      std::string_view(reinterpret_cast<const char*>(kBuiltInColours + 1), kColourSlots));
  PutWord(bytes, block + kFields[kFieldSort].valueAt, 1);
  PutCounted(bytes, block + kFields[kFieldMask].valueAt, "*.*");
  bytes[static_cast<size_t>(block + kFields[kFieldArchiver].valueAt)] = 1;
  bytes[static_cast<size_t>(block + kFields[kFieldSnow].valueAt)] = 0;
  bytes[static_cast<size_t>(block + kFields[kFieldDirectVideo].valueAt)] = 1;
  bytes[static_cast<size_t>(block + kPassedOverAt)] = 0;
  bytes[static_cast<size_t>(block + kFields[kFieldConfirmExit].valueAt)] = 1;
  PutCounted(bytes, block + kTrueMarkerAt - 1, "XTRUE=");
  bytes[static_cast<size_t>(block + kTrueValueAt)] = 1;
  PutCounted(bytes, block + kFalseMarkerAt - 1, "XFALSE=");
  bytes[static_cast<size_t>(block + kFalseValueAt)] = 0;
  PutCounted(bytes, block + kFields[kFieldVersion].valueAt, "3.1H");
  PutFlag(bytes, block + kNoviceMarkerAt, kFlagMarkers[kNovice], 1);
}

}  // namespace

std::string SampleTargetBytes(SampleLayout* where) {
  std::string bytes(static_cast<size_t>(kSize), '\0');
  Pseudo random(0x5EED1234u);
  PutHeader(bytes, random);
  PutCode(bytes, random, kHeaderSize, kDataStart);

  // The data segment: counted texts, then words and zeros up to the end.
  int32_t at = kDataStart + 16;
  for (const char* text : kDataTexts) {
    PutCounted(bytes, at, text);
    at += 1 + static_cast<int32_t>(std::strlen(text)) + 1;
  }
  for (at = (at + 1) & ~1; at + 1 < kSize - 1400; at += 2)
    PutWord(bytes, at, static_cast<uint16_t>(random.Next() % 5 == 0 ? random.Next() & 0x0FFF : 0));

  const int32_t block = kSize - kBlockFromEnd;
  PutFlag(bytes, kSize - kVideoFromEnd, layout::kFlagMarkers[layout::kVideo], 1);
  PutFlag(bytes, kSize - kSortDirFromEnd, layout::kFlagMarkers[layout::kSortDir], 0);
  PutFlag(bytes, kSize - kMouseFromEnd, layout::kFlagMarkers[layout::kMouse], 1);
  PutDefaultsBlock(bytes, block);

  if (where) {
    where->size = kSize;
    where->blockPosition = block;
    where->noviceMarker = block + layout::kNoviceMarkerAt;
    where->videoMarker = kSize - kVideoFromEnd;
    where->sortDirMarker = kSize - kSortDirFromEnd;
    where->mouseMarker = kSize - kMouseFromEnd;
  }
  return bytes;
}

bool WriteSampleTarget(const std::string& path, std::string* error) {
  const std::string bytes = SampleTargetBytes();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    if (error) *error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace vantor::sample
