// The single-setting switches: the question for the flag's state, the one
// byte a "Y" flips with the file's stamp kept, the outcome line, the refusal
// of a target without the marker, and the whole program run with a switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "state/colours.h"
#include "state/target_access.h"
#include "platform/pc/console.h"
#include "target/switches.h"
#include "target_fixture.h"

namespace vantor {
namespace {

using testing::BuildTarget;
using testing::CatchEnd;
using testing::KeyHookHost;
using testing::ReadFileBytes;
using testing::RowText;
using testing::Trimmed;
using testing::StampOf;
using testing::TargetFile;
using testing::TargetScene;
using testing::TargetShape;


// Indexed by layout::Flag, so the order must stay kNovice, kVideo, kSortDir, kMouse; otherwise a
// case would run one switch and check another's byte.
const SwitchParameters* const kSwitches[4] = {&kNoviceSwitch, &kVideoSwitch, &kSortDirSwitch,
                                              &kMouseSwitch};

struct SwitchCase {
  int flag;  // testing::TargetFlag
  uint8_t stored;
  const char* keys;
  const char* question;
  int written;          // the byte after the run; -1: the file untouched
  const char* outcome;  // row 4
};

TEST(SettingSwitch, QuestionsAnswersAndOutcomes) {
  // Stored bytes 2 and 255 count as on just as 1 does, and a flip writes 0 or 1: 255 becomes 0,
  // not 254. In "xy" the x is passed over and the question waits for the y. Enter, Esc and n leave
  // the file as it was.
  const SwitchCase cases[] = {
      {layout::kNovice, 1, "y", "BRISKO currently in NOVICE mode... Change to INTERMEDIATE?  Y/[N]", 0,
       "ZUMO.EXE   successfully set to INTERMEDIATE mode"},
      {layout::kNovice, 0, "Y", "BRISKO currently in INTERMEDIATE mode... Change to NOVICE?  Y/[N]", 1,
       "ZUMO.EXE   successfully set to NOVICE mode"},
      {layout::kNovice, 2, "xy", "BRISKO currently in NOVICE mode... Change to INTERMEDIATE?  Y/[N]", 0,
       "ZUMO.EXE   successfully set to INTERMEDIATE mode"},
      {layout::kVideo, 1, "y", "BRISKO currently in EGA/VGA mode... Change to CGA?  Y/[N]", 0,
       "ZUMO.EXE   successfully set to CGA mode"},
      {layout::kVideo, 0, "y", "BRISKO currently in CGA mode... Change to EGA/VGA?  Y/[N]", 1,
       "ZUMO.EXE   successfully set to EGA/VGA mode"},
      {layout::kSortDir, 255, "y",
       "BRISKO currently sorting size|date descending... Change to ascending?  Y/[N]", 0,
       "ZUMO.EXE   successfully set to size|date ascending"},
      {layout::kSortDir, 0, "y",
       "BRISKO currently sorting size|date ascending... Change to descending?  Y/[N]", 1,
       "ZUMO.EXE   successfully set to size|date descending"},
      {layout::kMouse, 1, "y", "BRISKO currently recognizes mouse. Change to ignore mouse?  Y/[N]", 0,
       "ZUMO.EXE   successfully set to ignore mouse."},
      {layout::kMouse, 0, "y", "BRISKO currently ignores mouse. Change to recognize mouse?  Y/[N]", 1,
       "ZUMO.EXE   successfully set to recognize mouse."},
      {layout::kNovice, 1, "\r", "BRISKO currently in NOVICE mode... Change to INTERMEDIATE?  Y/[N]", -1,
       "ZUMO.EXE   unchanged."},
      {layout::kVideo, 0, "\x1b", "BRISKO currently in CGA mode... Change to EGA/VGA?  Y/[N]", -1,
       "ZUMO.EXE   unchanged."},
      {layout::kMouse, 1, "n", "BRISKO currently recognizes mouse. Change to ignore mouse?  Y/[N]", -1,
       "ZUMO.EXE   unchanged."},
  };
  for (const SwitchCase& c : cases) {
    // int{} makes the byte print as a number; a uint8_t would go out as a character.
    SCOPED_TRACE(::testing::Message() << layout::kFlagMarkers[c.flag] << int{c.stored} << " " << c.keys);
    TargetScene scene(testing::SceneFiles::Memory);
    BatchHost& host = scene.Console(c.keys);
    TargetShape shape;
    // The other three flags keep their defaults, so a switch that hit the wrong one would fail the
    // byte comparison below.
    shape.flags[static_cast<size_t>(c.flag)].value = c.stored;
    const TargetFile target = BuildTarget(shape);
    const std::string file = scene / "zumo.exe";  // found without regard to case
    target.WriteTo(file);
    // The odd nanoseconds matter: a stamp set back only to the whole second would not compare
    // equal.
    testing::SetStamp(file, 900'000'000, 987'654'321);
    const auto stamp = StampOf(file);

    EXPECT_EQ(CatchEnd([&] { SettingSwitch(*kSwitches[c.flag]); }), -1);

    EXPECT_EQ(Trimmed(RowText(1)), c.question);
    EXPECT_EQ(CellAttribute(1, 1), ColourRole[1]);
    EXPECT_EQ(Trimmed(RowText(4)), c.outcome);
    EXPECT_EQ(CellAttribute(1, 4), ColourRole[5]);
    EXPECT_EQ(CursorShape(), 0x0607);

    // The expected file is the original with at most the flag byte replaced, so the comparison
    // also catches a stray write elsewhere or a change of length.
    std::string expected = target.bytes;
    if (c.written >= 0) expected[static_cast<size_t>(target.flagAt[static_cast<size_t>(c.flag)])] =
        static_cast<char>(c.written);
    EXPECT_EQ(ReadFileBytes(file), expected);  // one byte at most
    EXPECT_EQ(StampOf(file), stamp);           // to the nanosecond
    const bool novice = c.flag == layout::kNovice;
    EXPECT_EQ(host.tones(), c.written >= 0 && novice ? 1u : 0u);  // only NOVICE sounds
    // A written flag brings 2000 ms of delay, or 2060 for NOVICE=, the one with a tone; an
    // unchanged file brings none.
    EXPECT_EQ(host.delayedMilliseconds(), c.written >= 0 ? (novice ? 2060u : 2000u) : 0u);
  }
}

TEST(SettingSwitch, WrongVersion) {
  struct Case {
    const char* what;
    TargetShape shape;
    const char* name;  // TargetFileName; the file is written as ZUMO.EXE
  };
  TargetShape noMarker;
  noMarker.flags[layout::kVideo].present = false;
  TargetShape tooShort;
  // 1349 is one byte under the back-off of 1350, the largest size that must still be refused.
  tooShort.size = 1349;  // the marker is in the file, the file shorter than the back-off
  tooShort.flags[layout::kVideo].fromEnd = 1200;
  TargetShape tooLate;
  tooLate.flags[layout::kVideo].fromEnd = 60;  // past S-80
  // The message is the name as held plus "is wrong version", with no blank added: the two blanks
  // in "Zumo.exe  " separate the words, while a typed name gives "zumo.exeis wrong version of
  // Brisko...".
  const Case cases[] = {
      {"no marker", noMarker, "Zumo.exe  "},
      {"shorter than the back-off", tooShort, "Zumo.exe  "},
      {"marker too near the end", tooLate, "Zumo.exe  "},
      {"typed name: no blank before is", noMarker, "zumo.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TargetScene scene(testing::SceneFiles::Memory);
    scene.Console("y");
    const TargetFile target = BuildTarget(c.shape);
    target.WriteTo(scene / "ZUMO.EXE");
    // Each spelling must still open ZUMO.EXE, trailing blanks and lower case included, or the run
    // would not get as far as the marker.
    TargetFileName = c.name;
    // A refusal gives 0 here, where a switch that reaches its outcome line gives -1, changed or
    // not.
    EXPECT_EQ(CatchEnd([] { SettingSwitch(kVideoSwitch); }), 0);
    EXPECT_EQ(Trimmed(RowText(1)), std::string(c.name) + "is wrong version of Brisko...");
    EXPECT_EQ(CellAttribute(1, 1), ColourRole[5]);
    EXPECT_EQ(ReadFileBytes(scene / "ZUMO.EXE"), target.bytes);
  }
}

TEST(SettingSwitch, NameTypedAtThePromptIsUsedAndKept) {
  TargetScene scene(testing::SceneFiles::Memory);
  // With no ZUMO.EXE in the scene the name is asked for first: the keys up to Enter answer that,
  // and the y answers the switch's question.
  scene.Console("other\ry");
  const TargetFile target = BuildTarget();
  target.WriteTo(scene / "OTHER.EXE");
  EXPECT_EQ(CatchEnd([] { SettingSwitch(kMouseSwitch); }), -1);
  // The typed "other" is kept in capitals with .EXE added.
  EXPECT_EQ(TargetFileName, "OTHER.EXE");
  // One blank after the name, not the three after ZUMO.EXE, as a typed name has no trailing blanks
  // of its own.
  EXPECT_EQ(Trimmed(RowText(4)), "OTHER.EXE successfully set to ignore mouse.");
  EXPECT_EQ(ReadFileBytes(scene / "OTHER.EXE")[static_cast<size_t>(target.flagAt[layout::kMouse])], 0);
}

// The whole program: the switch runs, then the defaults and the menu, which
// ends with Ctrl-Break when the keys run out.
TEST(SwitchRun, AnsweredYesFlipsOneByteAndTheRunGoesOn) {
  TargetScene scene(testing::SceneFiles::Memory);
  const TargetFile target = BuildTarget();
  target.WriteTo(scene / "ZUMO.EXE");
  testing::SetStamp(scene / "ZUMO.EXE", 1'100'000'000, 5);
  const auto stamp = StampOf(scene / "ZUMO.EXE");
  testing::RunOptions options;
  options.directory = scene.path();
  const testing::RunResult result = testing::RunProgram({"/novice"}, "y", options);
  // 255 is how the run ends at Ctrl-Break, not a failure of the switch.
  EXPECT_EQ(result.exitCode, 255);
  std::string expected = target.bytes;
  expected[static_cast<size_t>(target.flagAt[layout::kNovice])] = 0;
  EXPECT_EQ(ReadFileBytes(scene / "ZUMO.EXE"), expected);
  EXPECT_EQ(StampOf(scene / "ZUMO.EXE"), stamp);
  // At least one, since the switch sounds once and the rest of the run may add tones.
  EXPECT_GE(result.tones, 1u);
}

// Another user's file, or a file system that refuses the time set back
// after the write: the flag is written (the user said yes), and the line
// under the outcome says that its date and time could not be kept.
TEST(SettingSwitch, AWriteThatCannotKeepTheStampSaysSo) {
  struct Case {
    bool anotherOwner;
    std::vector<testing::HostFault> faults;
    const char* line;
  };
  const Case cases[] = {
      {true, {}, "Its date and time could not be kept: another user owns the file."},
      {false, {{1, EPERM, testing::HostCall::Futimens}}, "Its date and time could not be set back."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TargetScene scene(testing::SceneFiles::Memory);
    BuildTarget().WriteTo(scene / "ZUMO.EXE");
    // One above the user running the test, so the owner differs for root as well.
    if (c.anotherOwner) testing::CurrentMemoryFiles()->SetOwner(scene / "ZUMO.EXE", geteuid() + 1);
    scene.Console("y");
    // Armed last, so the fault meets the switch's own calls and not those of the set-up.
    testing::ArmHostFaults(c.faults);
    EXPECT_EQ(CatchEnd([] { SettingSwitch(kNoviceSwitch); }), -1);
    EXPECT_EQ(Trimmed(RowText(4)), "ZUMO.EXE   successfully set to INTERMEDIATE mode");
    EXPECT_EQ(Trimmed(RowText(5)), c.line);
    // Only a difference is asked for here; the stamp is not compared, because in these cases it
    // could not be kept.
    EXPECT_NE(ReadFileBytes(scene / "ZUMO.EXE"), BuildTarget().bytes);
  }
}

TEST(SwitchRun, AnsweredWithEnterLeavesTheFileAlone) {
  TargetScene scene(testing::SceneFiles::Memory);
  const TargetFile target = BuildTarget();
  target.WriteTo(scene / "ZUMO.EXE");
  testing::SetStamp(scene / "ZUMO.EXE", 1'100'000'000, 5);
  const auto stamp = StampOf(scene / "ZUMO.EXE");
  testing::RunOptions options;
  options.directory = scene.path();
  // Two switches ask two questions, and each Enter answers one.
  const testing::RunResult result = testing::RunProgram({"/EGA", "/MOUSE"}, "\r\r", options);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(ReadFileBytes(scene / "ZUMO.EXE"), target.bytes);
  // The stamp catches what the byte comparison cannot: a flag written back with the same value.
  EXPECT_EQ(StampOf(scene / "ZUMO.EXE"), stamp);
}

}  // namespace
}  // namespace vantor
