// Writes the seed corpus of the fuzz targets: target files from the fixture
// builder (one per shape that matters, behind the byte that picks the
// scenario) and key streams of typical sessions. The key streams are short
// on purpose: the fuzzer lengthens them as it goes (its -max_len is far
// above them), and short runs keep it fast from the start.
#include <cstdio>
#include <string>

#include "run_harness.h"
#include "sample_target.h"
#include "target_fixture.h"

using namespace vantor::testing;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_maker CORPUS-DIR\n");
    return 1;
  }
  const std::string dir = argv[1];
  auto write = [&](const std::string& name, const std::string& bytes) {
    WriteFileBytes(dir + "/" + name, bytes);
  };

  // Target files, each behind the byte that picks the scenario: 0 the
  // defaults read and written back, 1 to 4 the switches.
  auto target = [&](const std::string& name, const std::string& bytes, int scenario = 0) {
    write("target_file/" + name, std::string(1, static_cast<char>(scenario)) + bytes);
  };
  target("reference", BuildTarget().bytes);
  const std::string sample = vantor::sample::SampleTargetBytes();
  target("sample", sample);
  const char* const kSwitches[] = {"novice", "video", "sort_direction", "mouse"};
  for (int k = 0; k < 4; ++k) target(std::string("sample_") + kSwitches[k], sample, k + 1);
  TargetShape small;
  small.size = 400;
  small.blockFromEnd = 399;
  small.flags[1].present = small.flags[2].present = small.flags[3].present = false;
  target("smallest", BuildTarget(small).bytes);
  target("smallest_novice", BuildTarget(small).bytes, 1);
  TargetShape old;
  old.version = VersionBytes("3.1B");
  target("old_version", BuildTarget(old).bytes);
  TargetShape odd;
  odd.mask = StoredString(12, 200, "*.COM");
  odd.version = StoredString(6, 255, "M3.1H");
  odd.sortLow = 0;
  odd.sortHigh = 1;
  odd.snow = 255;
  odd.archiver = 3;
  target("odd_values", BuildTarget(odd).bytes);
  TargetShape missing;
  missing.fieldPresent[2] = missing.fieldPresent[7] = false;
  target("missing_markers", BuildTarget(missing).bytes);
  TargetShape shortBlock;
  shortBlock.size = 600;
  shortBlock.blockFromEnd = 200;
  target("short_block", BuildTarget(shortBlock).bytes);

  // Key streams: the first byte picks switches (bit 0 /M, bit 1 /NOVICE,
  // bit 2 /EGA, bit 3 /I, bit 4 /MOUSE).
  const std::string down("\0P", 2), right("\0M", 2);
  auto times = [](int n, const std::string& key) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key;
    return keys;
  };
  auto keys = [&](const std::string& name, char switches, const std::string& stream) {
    write("keys/" + name, std::string(1, switches) + stream);
  };
  keys("typical_run", 0, "\r" + times(7, down) + "\ry");
  keys("colour_picker", 0, times(6, down) + "\r\r" + right + right + down + "\r\x1b\x1b" + "y");
  keys("mask_entry", 0, down + "\r*.PAS\r\x1b" + "y");
  keys("novice_switch", 2, "y\x1b");
  keys("mono_escape", 1, "\x1bn");

  // Key-decoder scripts (see key_decoder_fuzz.cpp): a flags byte (1 UTF-8,
  // 2 the terminal's key strings), then steps.
  auto typed = [](const std::string& bytes, bool byteByByte = false) {
    std::string steps;
    for (size_t at = 0; at < bytes.size(); at += 64) {
      std::string piece = bytes.substr(at, 64);
      steps += static_cast<char>((byteByByte ? 0x40 : 0) | (piece.size() - 1));
      steps += piece;
    }
    return steps;
  };
  auto report = [](int kind, int cut, const std::string& parameters = "") {
    return static_cast<char>(0x80 | cut << 3 | kind) + parameters;
  };
  const std::string expire(1, '\xC0');
  const std::string utf8Keys = "\x03", plainKeys = "\x02";
  // Three numbers of two bytes each, for the SGR and urxvt reports.
  auto numbers = [](int b, int x, int y) {
    std::string bytes;
    for (int n : {b, x, y}) bytes += std::string{static_cast<char>(n >> 8), static_cast<char>(n & 255)};
    return bytes;
  };
  write("key_decoder/cursor_keys", utf8Keys + typed("a\x1b[A\x1bOB\x1b[1;5C\x1b[D\x1b[H\x1b[4~\x1b[3;5~z"));
  write("key_decoder/slow_arrow", utf8Keys + typed("\x1b[B", true) + typed("\x1b") + expire + typed("[B"));
  write("key_decoder/function_keys",
        plainKeys + typed("\x1bOP\x1b[[D\x1b[14~\x1b[21~\x1b[1;2S\x1b[24~\x1b[Z\x1b_x\x1bOM"));
  write("key_decoder/lone_esc", utf8Keys + typed("\x1b") + expire + typed("\x1b\x1b") + expire);
  write("key_decoder/x10_click", utf8Keys + typed("n") + report(0, 4, " Y%") + typed("y") +
                                     report(0, 0, "#\xff\xc3") + typed("\r"));
  write("key_decoder/sgr_and_urxvt",
        utf8Keys + report(1, 3, numbers(0, 57, 5)) + report(2, 0, numbers(0, 57, 5)) + typed(" ") +
            report(3, 2, numbers(32, 300, 120)) + typed("\x1b[B"));
  write("key_decoder/paste_and_focus", utf8Keys + report(4, 0) + report(6, 5) + typed("Zumo.exe\r") +
                                           report(7, 2) + report(5, 1) + typed("y"));
  write("key_decoder/text", utf8Keys + typed("\xc3\xa9\xe2\x94\x82\xf0\x9f\x98\x80\xe2\x82", true) +
                                typed("\xac!\x80\xc3(") + expire);
  write("key_decoder/controls", std::string(1, '\0') + typed(std::string("\x03\x1a\0\x7f\r\n\t\xe9", 8)));
  write("key_decoder/runaway", utf8Keys + typed("\x1b[" + std::string(300, '1'), true) + typed("~q"));
  return 0;
}
