// The summary and the write question, and whole runs through the editor that
// end in the bytes written to the target.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "console/helpers.h"
#include "memory_files.h"
#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/run_flags.h"
#include "editor/summary.h"
#include "platform/pc/console.h"
#include "run_harness.h"
#include "screen_checks.h"
#include "target_fixture.h"

namespace vantor {
namespace {

using namespace std::string_literals;
using testing::CatchEnd;
using testing::FreshConsole;
using testing::RowBytes;
using namespace vantor::testing;

constexpr uint8_t kRole1 = 0x1E, kRole3 = 0x3A, kRole5 = 0x17;


void LoadDefaults() {
  LoadDistinctColours();
  DefaultsRecord.SortChoice = 2;
  DefaultsRecord.FileMask = "*.PAS";
  DefaultsRecord.ArcUtility = 1;
  DefaultsRecord.CheckSnow = 0;
  DefaultsRecord.DirectVideo = 1;
  DefaultsRecord.ConfirmExit = 1;
  TextAttribute = 7;  // as the last menu drawing leaves it
}


bool ScreenBlankIn(uint8_t attribute) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (CellChar(column, row) != ' ' || CellAttribute(column, row) != attribute) return false;
  return true;
}

// ---------------------------------------------------------------------------
// SummaryScreen on its own

TEST(SummaryScreen, NothingChangedShowsNothing) {
  BatchHost& host = FreshConsole("Y");
  LoadDefaults();
  EXPECT_EQ(CatchEnd(SummaryScreen), -1);
  EXPECT_EQ(host.tones(), 0u);
  EXPECT_EQ(host.keysLeft(), 1u);  // no question was asked
  EXPECT_TRUE(ScreenBlankIn(7));
  EXPECT_EQ(TextAttribute, kRole5);
  EXPECT_TRUE(CursorVisible());
}

TEST(SummaryScreen, ScreenAtTheQuestion) {
  for (bool viaMonoOverride : {false, true}) {
    SCOPED_TRACE(viaMonoOverride ? "/M" : "changed");
    BatchHost& host = FreshConsole("");  // the keys run out at the question
    LoadDefaults();
    (viaMonoOverride ? MonoOverride : Changed) = true;
    if (viaMonoOverride) std::memcpy(WorkingColours + 13, kDistinctColours + 1, 12);  // same roles
    EXPECT_EQ(CatchEnd(SummaryScreen), 255);
    EXPECT_EQ(host.tones(), 1u);
    EXPECT_EQ(host.lastToneHertz(), 1200u);

    EXPECT_TRUE(Cells(1, 1, "Do you want to write new defaults to Brisko?  Y/[N]", kRole1));
    EXPECT_TRUE(Cells(1, 4, "New defaults...", kRole3));
    const char* labels[] = {"File mask........... ", "SortChoice.......... ", "ARC Utilities....... ",
                            "Check Snow.......... ", "Direct Video........ ", "Confirm Quit........ "};
    const char* values[] = {"*.PAS", "by Extension", "PKARC", "No", "Yes", "Yes"};
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(Cells(1, 6 + i, labels[i], kRole1));
      EXPECT_TRUE(Cells(22, 6 + i, values[i], kRole3));
    }
    // The sample display beside it, without the setting line.
    EXPECT_TRUE(Cells(50, 3, "VOLUME NAME", kRole1));
    EXPECT_EQ(RowBytes(25), std::string(80, ' '));
  }
}

TEST(SummaryScreen, ValueTexts) {
  struct Case {
    const char* name;
    void (*set)();
    int row;
    std::string value;  // from column 22, the blank after it included
  };
  const Case cases[] = {
      {"sort 7 from the file", [] { DefaultsRecord.SortChoice = 7; }, 7, "Unknown      "},
      {"sort 0", [] { DefaultsRecord.SortChoice = 0; }, 7, "Unsorted     "},
      {"mask of 12", [] { DefaultsRecord.FileMask = "ABCDEFGH.PAS"; }, 6, "ABCDEFGH.PAS "},
      {"arc 0", [] { DefaultsRecord.ArcUtility = 0; }, 8, "ARCx "},
      {"arc 2", [] { DefaultsRecord.ArcUtility = 2; }, 8, "PKPAK "},
      {"arc 4", [] { DefaultsRecord.ArcUtility = 4; }, 8, "PAK "},
      {"arc 3 from the file", [] { DefaultsRecord.ArcUtility = 3; }, 8, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshConsole("");
    LoadDefaults();
    Changed = true;
    c.set();
    EXPECT_EQ(CatchEnd(SummaryScreen), 255);
    EXPECT_EQ(RowBytes(c.row, 22, 21 + static_cast<int>(c.value.size())), c.value);
  }
}

// The three booleans as the write will store them: 0 stays 0, any other byte
// read from the target is written as 1, so it shows as "Yes".
TEST(SummaryScreen, BooleansShowWhatTheWriteStores) {
  const struct {
    uint8_t value;
    const char* shown;  // from column 22, the blank after it included
  } cases[] = {{0, "No "}, {1, "Yes "}, {2, "Yes "}, {255, "Yes "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.value});
    FreshConsole("");
    LoadDefaults();
    Changed = true;
    DefaultsRecord.CheckSnow = DefaultsRecord.DirectVideo = DefaultsRecord.ConfirmExit = c.value;
    EXPECT_EQ(CatchEnd(SummaryScreen), 255);
    const auto width = static_cast<int>(std::strlen(c.shown));
    for (int row = 9; row <= 11; ++row) EXPECT_EQ(RowBytes(row, 22, 21 + width), c.shown) << "row " << row;
  }
}

TEST(SummaryScreen, NoAnswersClearTheScreen) {
  for (const char* keys : {"N", "n", "\x1b", "\r", "x?N"}) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    BatchHost& host = FreshConsole(keys);
    LoadDefaults();
    Changed = true;
    EXPECT_EQ(CatchEnd(SummaryScreen), -1);
    EXPECT_EQ(host.keysLeft(), 0u);
    // Cleared in role 5: the write, which clears in role 1, did not run.
    EXPECT_TRUE(ScreenBlankIn(kRole5));
    EXPECT_TRUE(CursorVisible());
  }
}

// ---------------------------------------------------------------------------
// Whole runs: the menu, the summary and the bytes in the target

struct Scene {
  testing::MemoryFiles files;  // the target, in a file system of its own
  testing::TargetFile target;
  std::string path = "/run/Zumo.exe";

  explicit Scene(const testing::TargetShape& shape = {}) : target(testing::BuildTarget(shape)) {
    target.WriteTo(path);
  }
  testing::RunResult Run(const std::string& keys, std::vector<std::string> args = {}) {
    testing::RunOptions options;
    options.directory = "/run";
    return testing::RunProgram(args, keys, options);
  }
  // The bytes that differ from the target as built: offset -> new byte.
  std::map<int32_t, uint8_t> Changes() const {
    std::string now = testing::ReadFileBytes(path);
    std::map<int32_t, uint8_t> changes;
    EXPECT_EQ(now.size(), target.bytes.size());
    for (size_t i = 0; i < now.size() && i < target.bytes.size(); ++i)
      if (now[i] != target.bytes[i]) changes[static_cast<int32_t>(i)] = static_cast<uint8_t>(now[i]);
    return changes;
  }
  int32_t At(int field, int32_t offset = 0) const {
    return target.valueAt[static_cast<size_t>(field)] + offset;
  }
};

// The bytes of the version "M3.1H" over a stored "3.1H": length and places 1 to 5.
std::map<int32_t, uint8_t> MarkedVersion(const Scene& scene) {
  std::map<int32_t, uint8_t> bytes;
  const std::string marked = "\x05M3.1H";
  for (int i = 0; i < 6; ++i)
    bytes[scene.At(kFieldVersion, i)] = static_cast<uint8_t>(marked[static_cast<size_t>(i)]);
  return bytes;
}

TEST(EditorRun, TypicalRunWritesTheSortChoice) {
  Scene scene;  // sort choice 1 in the file
  auto result = scene.Run("\r" + Times(7, kDown) + "\r" + "Y");
  EXPECT_EQ(result.exitCode, 0) << result.screen;
  EXPECT_EQ(result.tones, 1u);
  // Said once the write is done, on the screen it left.
  EXPECT_EQ(result.screen, "New defaults written to Zumo.exe   (BRISKO version 3.1H)\n");
  auto expected = MarkedVersion(scene);
  expected[scene.At(kFieldSort)] = 2;
  EXPECT_EQ(scene.Changes(), expected);
}

// Another user's file: written all the same (the user said yes), and the
// last screen says that its date and time could not be kept.
TEST(EditorRun, AWriteThatCannotKeepTheStampSaysSo) {
  Scene scene;
  scene.files.SetOwner(scene.path, geteuid() + 1);
  scene.files.SetModified(scene.path, {1'000'000'000, 0});
  auto result = scene.Run("\r" + Times(7, kDown) + "\r" + "Y");
  EXPECT_EQ(result.exitCode, 0) << result.screen;
  EXPECT_EQ(result.screen,
            "New defaults written to Zumo.exe   (BRISKO version 3.1H)\n\n"
            "Its date and time could not be kept: another user owns the file.\n");
  EXPECT_FALSE(scene.Changes().empty());
  EXPECT_GT(scene.files.Modified(scene.path).tv_sec, 1'000'000'000);  // the time of the write
}

// Another program holds the file while the write question is answered:
// the write waits for it, saying so on the bottom row past a second, and
// the row is as it was once the wait is over.
TEST(EditorRun, AWriteWaitsForAnotherProgramAndSaysSo) {
  Scene scene;
  std::string shown;
  int hold = -1;
  // The other program lets go at the first try after the notice shows.
  testing::SetHostCallHook([&](testing::HostCall call, uint32_t) {
    if (call != testing::HostCall::Lock || hold < 0) return;
    shown = testing::Trimmed(testing::RowText(25));
    if (shown.empty()) return;
    scene.files.Release(hold);
    hold = -1;
  });
  testing::RunOptions options;
  options.directory = "/run";
  options.onKey = [&](size_t n) {
    if (n == 16) hold = scene.files.HoldLock(scene.path, false);  // at the write question
  };
  auto result = testing::RunProgram({}, "\r" + Times(7, kDown) + "\r" + "Y", options);
  testing::SetHostCallHook(nullptr);
  EXPECT_EQ(result.exitCode, 0) << result.screen;
  EXPECT_EQ(shown, "Waiting for another program to finish with Zumo.exe...");
  EXPECT_EQ(result.screen, "New defaults written to Zumo.exe   (BRISKO version 3.1H)\n");
  EXPECT_FALSE(scene.Changes().empty());
}

TEST(EditorRun, EscFirstWritesNothing) {
  Scene scene;
  auto result = scene.Run("\x1b");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.tones, 0u);
  EXPECT_TRUE(scene.Changes().empty());
}

TEST(EditorRun, AnswerNoWritesNothing) {
  Scene scene;
  auto result = scene.Run("\r\x1b" "n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.tones, 1u);
  EXPECT_TRUE(scene.Changes().empty());
}

TEST(EditorRun, MonoOverrideWithoutChanges) {
  testing::TargetShape shape;
  std::string colours;
  for (int i = 1; i <= 24; ++i) colours.push_back(static_cast<char>(kDistinctColours[i]));
  shape.colours = colours;

  {
    Scene scene(shape);
    auto result = scene.Run("\x1b" "Y", {"/M"});
    EXPECT_EQ(result.exitCode, 0);
    // The monochrome set goes into the colour-adapter slots as well.
    auto expected = MarkedVersion(scene);
    for (int i = 1; i <= 12; ++i)
      expected[scene.At(kFieldColours, i - 1)] = kDistinctColours[i + 12];
    EXPECT_EQ(scene.Changes(), expected);
  }
  {
    Scene scene(shape);
    auto result = scene.Run("\x1b" "N", {"/m"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.tones, 1u);  // the summary was shown
    EXPECT_TRUE(scene.Changes().empty());
  }
}

TEST(EditorRun, OutOfRangeValuesFromTheFile) {
  testing::TargetShape shape;
  shape.sortLow = 7;
  shape.archiver = 3;
  shape.snow = 2;
  shape.directVideo = 255;
  shape.confirmExit = 0;
  shape.version = testing::VersionBytes("M3.1H");  // configured before
  Scene scene(shape);
  // Cycle the archiver (3 -> 4), toggle snow (2 -> 0); leave the rest.
  auto result = scene.Run(Times(2, kDown) + "\r" + kDown + "\r" + "\x1b" + "y");
  EXPECT_EQ(result.exitCode, 0);
  std::map<int32_t, uint8_t> expected = {
      {scene.At(kFieldArchiver), 4},
      {scene.At(kFieldSnow), 0},
      {scene.At(kFieldDirectVideo), 1},  // true is stored as 1
  };
  // The summary said what was then written: 255 as "Yes".
  EXPECT_NE(result.transcript.find("Direct Video........ Yes"), std::string::npos) << result.transcript;
  // The sort choice 7 was shown but never cycled: it stays. The version had
  // its mark removed by the menu and gets it again: unchanged in the file.
  EXPECT_EQ(scene.Changes(), expected);
  EXPECT_EQ(scene.target.ByteAt(scene.At(kFieldSort)), 7);
}

// A mask and a version read from the target may hold any byte: 7, 10 and 13
// are glyphs of the PC character set on every screen, not a bell or line
// ends, so every row stays where it belongs and only the summary sounds.
TEST(EditorRun, ControlBytesInMaskAndVersionAreGlyphs) {
  testing::TargetShape shape;
  shape.mask = testing::MaskBytes("*\a.\n\r");
  shape.version = testing::VersionBytes("3.\aH\n\r");
  Scene scene(shape);
  auto result = scene.Run(" \x1b" "N");  // cycle the sort choice, leave, do not write
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.tones, 1u);  // the summary's tone and nothing else
  const std::string mask = "*\u2022.\u25D9\u266A", version = "3.\u2022H\u25D9\u266A";

  std::vector<std::string> pages;
  for (size_t start = 0, end; start <= result.transcript.size(); start = end + 1) {
    end = result.transcript.find('\f', start);
    if (end == std::string::npos) end = result.transcript.size();
    pages.push_back(result.transcript.substr(start, end - start));
  }
  ASSERT_EQ(pages.size(), 2u) << result.transcript;  // the menu and the summary
  auto lines = [](const std::string& page) {
    std::vector<std::string> rows;
    for (size_t start = 0, end; (end = page.find('\n', start)) != std::string::npos; start = end + 1)
      rows.push_back(page.substr(start, end - start));
    return rows;
  };

  const std::vector<std::string> menu = lines(pages[0]);
  const std::vector<std::string> expectedMenu = {
      "",
      "     VANTOR 1.7 - Install Brisko version " + version + " program defaults...",
      "",
      "     Default Sort Choice...  = by Extension",
      "     Default File Mask.....  = " + mask,
      "     ARChive utility.......  = Marl PKARC/PKXARC",
      "     Check Snow on CGA.....  = No",
      "     Direct Screen Writes..  = Yes",
      "     Confirm Exit..........  = Yes",
      "     Colors",
      "     Exit",
      "",
      "     Use cursor keys to select, then <Enter> to change.  <ESC> to exit.",
  };
  EXPECT_EQ(menu, expectedMenu) << pages[0];

  const std::vector<std::string> summary = lines(pages[1]);
  ASSERT_GE(summary.size(), 18u) << pages[1];
  EXPECT_EQ(summary[0], "Do you want to write new defaults to Brisko?  Y/[N]");
  const char* rows[] = {"File mask........... ", "SortChoice.......... ", "ARC Utilities....... ",
                        "Check Snow.......... ", "Direct Video........ ", "Confirm Quit........ "};
  const std::string values[] = {mask, "by Extension", "PKARC", "No", "Yes", "Yes"};
  for (int i = 0; i < 6; ++i) {
    const std::string& row = summary[static_cast<size_t>(5 + i)];
    EXPECT_EQ(row.substr(0, row.find("  ")), rows[i] + values[i]) << pages[1];
  }
}

TEST(EditorRun, FileMaskAndColourWritten) {
  Scene scene;  // mask "*.*", built-in colours
  const std::string keys = kDown + "\r" + "ABCDEFGH.PASX\r"  // a mask of 13: 12 are kept
                           + Times(5, kDown) + "\r"          // Colors
                           + Times(3, kDown) + "\r" + kRight + kRight + "\r"  // item 4, slot 6
                           + "\x1b" + "\x1b" + "Y";
  auto result = scene.Run(keys);
  EXPECT_EQ(result.exitCode, 0);
  auto expected = MarkedVersion(scene);
  const std::string mask = testing::MaskBytes("ABCDEFGH.PAS");
  const std::string before = testing::MaskBytes("*.*");
  for (int i = 0; i < 13; ++i)
    if (mask[static_cast<size_t>(i)] != before[static_cast<size_t>(i)])
      expected[scene.At(kFieldMask, i)] = static_cast<uint8_t>(mask[static_cast<size_t>(i)]);
  expected[scene.At(kFieldColours, 5)] = 0x37;  // slot 6: 17h, two columns right
  EXPECT_EQ(scene.Changes(), expected);
}

}  // namespace
}  // namespace vantor
