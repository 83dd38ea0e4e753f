// The writes of a run whose target is changed behind its back while a
// question waits (a switch's question, the summary's write question), on
// real files: the write goes only into a file that still holds what was
// read, whatever its inode, and a write that cannot go ahead is said on the
// screen and ends the run with its own exit status. Also: every stamp the
// target had comes back, whatever its year.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/pc/console.h"
#include "driver/run.h"
#include "target/switches.h"
#include "target_fixture.h"
#include "platform/pc/exit_status.h"

namespace vantor {
namespace {

using testing::BuildTarget;
using testing::CatchEnd;
using testing::FileStamp;
using testing::KeyHookHost;
using testing::ReadFileBytes;
using testing::RowText;
using testing::StampOf;
using testing::TargetScene;
using testing::TargetShape;
using testing::Trimmed;

// Where the run waits while the file is changed.
enum class Question { Switch, Summary };

const char* NameOf(Question q) { return q == Question::Switch ? "the NOVICE switch's question" : "the write question"; }

// The switch answered Y; or the first item changed, Down to Exit, Enter,
// and Y to the write question, which waits for the 17th key.
std::string KeysFor(Question q) {
  if (q == Question::Switch) return "y";
  std::string keys = "\r";
  for (int i = 0; i < 7; ++i) keys.append("\0P", 2);
  return keys + "\ry";
}
size_t QuestionKey(Question q) { return q == Question::Switch ? 0 : 16; }

constexpr FileStamp kReadStamp = {1'000'000'001, 123'456'789};  // an odd second: no DOS stamp holds it

struct Ran {
  int code;          // the exit code; -1 when the switch returned
  std::string line;  // the switch's outcome line (row 4), or the screen's first row after the summary
};

// Runs to the question and through it, `change` called while it waits.
Ran RunPaused(Question q, TargetScene& scene, const std::function<void()>& change) {
  scene.Console("");
  KeyHookHost host(KeysFor(q));
  host.onKey = [&](size_t n) {
    if (n == QuestionKey(q) && change) change();
  };
  host.Install();
  const int code = CatchEnd([q] {
    if (q == Question::Switch) SettingSwitch(kNoviceSwitch);
    else RunSequence();
  });
  return {code, Trimmed(RowText(q == Question::Switch ? 4 : 1))};
}

struct Snapshot {
  std::string bytes;
  FileStamp stamp;
};
std::map<std::string, Snapshot> FilesIn(const std::string& dir) {
  std::map<std::string, Snapshot> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename()] = {ReadFileBytes(entry.path()), StampOf(entry.path())};
  return files;
}

// Files of the same size as the target that are not it.
std::string UnrelatedBytes() {
  TargetShape shape;
  shape.withBlock = false;
  for (auto& flag : shape.flags) flag.present = false;
  shape.fillerSeed = 777;
  return BuildTarget(shape).bytes;
}
std::string OtherValuesBytes() {  // the same layout, other values: a configured copy
  TargetShape shape;
  shape.flags[layout::kNovice].value = 0;
  shape.colours = testing::BuiltInColourBytes();
  shape.colours[0] = 0x4E;
  return BuildTarget(shape).bytes;
}

enum class Outcome { Written, NotFound, Changed };

struct PausedCase {
  const char* what;
  const char* stored;  // the target's name in the directory
  // Before the run (a twin there from the start); may be null.
  void (*setUp)(const std::string& dir);
  // While the question waits; may be null.
  void (*change)(const std::string& dir);
  Outcome outcome;
  const char* into;  // Written: the file that takes the write
};

void CopyAnew(const std::string& dir, const std::string& bytes) {
  testing::RemoveFile(dir + "/ZUMO.EXE");
  testing::WriteFileBytes(dir + "/ZUMO.EXE", bytes);  // ext4 hands the inode out again
}

const PausedCase kPausedCases[] = {
    {"nothing happens", "ZUMO.EXE", nullptr, nullptr, Outcome::Written, "ZUMO.EXE"},
    {"deleted, an unrelated file of the same size copied anew", "ZUMO.EXE", nullptr,
     [](const std::string& dir) { CopyAnew(dir, UnrelatedBytes()); }, Outcome::Changed, nullptr},
    {"deleted, a copy with other values copied anew", "ZUMO.EXE", nullptr,
     [](const std::string& dir) { CopyAnew(dir, OtherValuesBytes()); }, Outcome::Changed, nullptr},
    {"an unrelated file copied over it in place", "ZUMO.EXE", nullptr,
     [](const std::string& dir) { testing::WriteFileBytes(dir + "/ZUMO.EXE", UnrelatedBytes()); },
     Outcome::Changed, nullptr},
    {"a copy with other values copied over it in place", "ZUMO.EXE", nullptr,
     [](const std::string& dir) { testing::WriteFileBytes(dir + "/ZUMO.EXE", OtherValuesBytes()); },
     Outcome::Changed, nullptr},
    {"an identical copy renamed over it", "ZUMO.EXE", nullptr,
     [](const std::string& dir) {
       testing::CopyFile(dir + "/ZUMO.EXE", dir + "/saved");
       testing::RenameFile(dir + "/saved", dir + "/ZUMO.EXE");
     },
     Outcome::Written, "ZUMO.EXE"},
    {"truncated by one byte", "ZUMO.EXE", nullptr,
     [](const std::string& dir) {
       testing::ResizeFile(dir + "/ZUMO.EXE", ReadFileBytes(dir + "/ZUMO.EXE").size() - 1);
     },
     Outcome::Changed, nullptr},
    {"grown by one byte", "ZUMO.EXE", nullptr,
     [](const std::string& dir) {
       testing::ResizeFile(dir + "/ZUMO.EXE", ReadFileBytes(dir + "/ZUMO.EXE").size() + 1);
     },
     Outcome::Changed, nullptr},
    {"made read-only", "ZUMO.EXE", nullptr,
     [](const std::string& dir) { testing::SetPermissions(dir + "/ZUMO.EXE", 0444); }, Outcome::NotFound,
     nullptr},
    {"removed", "ZUMO.EXE", nullptr, [](const std::string& dir) { testing::RemoveFile(dir + "/ZUMO.EXE"); },
     Outcome::NotFound, nullptr},
    {"a case twin in the exact spelling added, an identical copy", "ZUMO.EXE", nullptr,
     [](const std::string& dir) { testing::CopyFile(dir + "/ZUMO.EXE", dir + "/Zumo.exe"); },
     Outcome::Written, "ZUMO.EXE"},
    {"a case twin there from the start, an identical copy", "Zumo.exe",
     [](const std::string& dir) { testing::CopyFile(dir + "/Zumo.exe", dir + "/ZUMO.EXE"); }, nullptr,
     Outcome::Written, "Zumo.exe"},
};

// The line that ends a run whose write could not go ahead; the switch names
// the target in capitals, the summary as TargetFileName has it.
std::string LostLine(Question q, Outcome outcome) {
  const std::string name = q == Question::Switch ? "ZUMO.EXE  " : "Zumo.exe  ";
  return name + (outcome == Outcome::NotFound ? " not found... nothing written."
                                              : " changed since it was read... nothing written.");
}

TEST(PausedWrite, OnlyAFileThatStillHoldsWhatWasReadIsWritten) {
  for (const Question q : {Question::Switch, Question::Summary}) {
    // What a write with nothing changed makes of the target.
    std::string written;
    {
      TargetScene scene;
      BuildTarget().WriteTo(scene / "ZUMO.EXE");
      ASSERT_EQ(RunPaused(q, scene, nullptr).code, q == Question::Switch ? -1 : 0);
      written = ReadFileBytes(scene / "ZUMO.EXE");
      ASSERT_NE(written, BuildTarget().bytes);
    }
    for (const PausedCase& c : kPausedCases) {
      SCOPED_TRACE(std::string(c.what) + ", while " + NameOf(q) + " waits");
      TargetScene scene;
      const std::string dir = scene.path();
      BuildTarget().WriteTo(scene / c.stored);
      testing::SetStamp(scene / c.stored, kReadStamp.seconds, kReadStamp.nanoseconds);
      if (c.setUp) c.setUp(dir);
      std::map<std::string, Snapshot> before;
      bool asked = false;
      const Ran ran = RunPaused(q, scene, [&] {
        if (c.change) c.change(dir);
        before = FilesIn(dir);
        asked = true;
      });
      ASSERT_TRUE(asked) << "the question was never asked";

      if (c.outcome == Outcome::Written) {
        EXPECT_EQ(ran.code, q == Question::Switch ? -1 : 0);
        EXPECT_EQ(ran.line, q == Question::Switch ? "ZUMO.EXE   successfully set to INTERMEDIATE mode"
                                                  : "New defaults written to Zumo.exe   (BRISKO version 3.1H)");
      } else {
        EXPECT_EQ(ran.code, kExitWriteLost);
        EXPECT_EQ(ran.line, LostLine(q, c.outcome));
      }
      const std::map<std::string, Snapshot> after = FilesIn(dir);
      ASSERT_EQ(after.size(), before.size());
      for (const auto& [name, now] : after) {
        SCOPED_TRACE(name);
        if (c.into != nullptr && name == c.into) {
          EXPECT_TRUE(now.bytes == written) << "not written as it should be";
          EXPECT_EQ(now.stamp, kReadStamp);  // the stamp the file was read with, to the nanosecond
        } else {
          EXPECT_TRUE(now.bytes == before.at(name).bytes) << "written into";
          EXPECT_EQ(now.stamp, before.at(name).stamp);
        }
      }
    }
  }
}

// chattr +a while the question waits: the file no longer opens for reading
// and writing, so the write finds no target.
TEST(PausedWrite, AnAppendOnlyTargetIsNotFound) {
  TargetScene probe;
  BuildTarget().WriteTo(probe / "PROBE");
  std::string reason;
  if (!testing::SetAppendOnly(probe / "PROBE", true, reason)) GTEST_SKIP() << reason;
  testing::SetAppendOnly(probe / "PROBE", false, reason);

  for (const Question q : {Question::Switch, Question::Summary}) {
    SCOPED_TRACE(NameOf(q));
    TargetScene scene;
    const std::string file = scene / "ZUMO.EXE";
    const std::string bytes = BuildTarget().bytes;
    BuildTarget().WriteTo(file);
    const Ran ran = RunPaused(q, scene, [&] { testing::SetAppendOnly(file, true, reason); });
    testing::SetAppendOnly(file, false, reason);  // so that the scratch directory can go
    EXPECT_EQ(ran.code, kExitWriteLost);
    EXPECT_EQ(ran.line, LostLine(q, Outcome::NotFound));
    EXPECT_EQ(ReadFileBytes(file), bytes);
  }
}

// Stamps outside the years a DOS stamp can hold (1980 to 2107) come back as
// they were, nanoseconds and all, after every kind of write.
TEST(PausedWrite, EveryStampIsKept) {
  const FileStamp stamps[] = {
      {0, 0},                   // 1970-01-01, as files unpacked from archives often have it
      {0, 999'999'999},
      {172'067'697, 250'000'001},   // 1975-06-15 12:34:57
      {5'685'408'001, 123'456'789},  // 2150-03-01 08:00:01
      {1'000'000'001, 1},           // inside the range, an odd second
  };
  for (const Question q : {Question::Switch, Question::Summary})
    for (const FileStamp& stamp : stamps) {
      SCOPED_TRACE(::testing::Message() << NameOf(q) << ", stamp " << stamp.seconds << "." << stamp.nanoseconds);
      TargetScene scene;
      const std::string file = scene / "ZUMO.EXE";
      BuildTarget().WriteTo(file);
      testing::SetStamp(file, stamp.seconds, stamp.nanoseconds);
      const Ran ran = RunPaused(q, scene, nullptr);
      EXPECT_EQ(ran.code, q == Question::Switch ? -1 : 0) << ran.line;
      EXPECT_NE(ReadFileBytes(file), BuildTarget().bytes);
      EXPECT_EQ(StampOf(file), stamp);
    }
}

}  // namespace
}  // namespace vantor
