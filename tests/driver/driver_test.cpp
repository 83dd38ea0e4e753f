// The command line, the run flags, the colour tables' preparation and the
// process services the driver stands on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/run.h"
#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/run_flags.h"
#include "platform/pc/console.h"
#include "memory_files.h"
#include "platform/dos/files.h"
#include "platform/dos/process.h"
#include "platform/dos/runtime_error.h"
#include "run_harness.h"
#include "sample_target.h"

namespace vantor {
namespace {

using testing::FreshConsole;

// Builds the C-style argument and environment arrays that a real main receives, with "vantor" as
// argument 0. The pointers borrow from args and env, and both arrays are locals, so nothing built
// here outlives the call.
void InitWith(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
              const char* ownPath = "/opt/dos/VANTOR.EXE") {
  std::vector<const char*> argv{"vantor"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::vector<const char*> envp;
  for (const std::string& e : env) envp.push_back(e.c_str());
  envp.push_back(nullptr);
  // The closing null is in the array but not in the count: for {"/m"} argv has three entries and
  // the count passed is 2.
  InitDosServices(static_cast<int>(argv.size() - 1), argv.data(), envp.data(), ownPath);
}

// One row of the switch table: the arguments given, then the flags expected after parsing, in the
// order the checks below read them.
struct ParseCase {
  std::vector<std::string> args;
  bool mono, novice, video, sortDir, mouse;
};

// The rows share one process, so no flag may carry over: the second row sets mono and the third
// expects it clear. A switch counts in either case, but only as a whole word that starts with a
// slash, so "/MONO" and "/M/NOVICE" set nothing.
TEST(CommandLine, SwitchTable) {
  const ParseCase cases[] = {
      {{}, false, false, false, false, false},
      {{"/m", "/Novice", "/mouse"}, true, true, false, false, true},
      {{"/EGA"}, false, false, true, false, false},
      {{"/vga"}, false, false, true, false, false},
      {{"/CGA", "/I"}, false, false, true, true, false},
      {{"/MONO", "-M", "M", "/M/NOVICE", "/", "I"}, false, false, false, false, false},
      {{"/M /NOVICE"}, true, true, false, false, false},  // one quoted argument is two words
      {{"/\xC3\xA9GA"}, false, false, false, false, false},  // an accented letter never matches
      {{"/mOuSe", "/MOUSE"}, false, false, false, false, true},
  };
  for (const ParseCase& c : cases) {
    FreshConsole("");
    InitWith(c.args);
    ParseCommandLine();
    // The brackets keep argument boundaries visible in a failure: [/M /NOVICE] is one argument,
    // [/M][/NOVICE] would be two.
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(MonoOverride, c.mono) << shown;
    EXPECT_EQ(DoNovice, c.novice) << shown;
    EXPECT_EQ(DoVideo, c.video) << shown;
    EXPECT_EQ(DoSortDir, c.sortDir) << shown;
    EXPECT_EQ(DoMouse, c.mouse) << shown;
    EXPECT_EQ(ColourRole[1], c.mono ? 0x0F : 0x0E) << shown;  // roles derived at the end
  }
}

TEST(CommandLine, WordsAreSplitAtControlCharactersAndBlanks) {
  // Three arguments give four words, and the empty one adds none. The last literal is split
  // because "\x01d" would be read as the single escape 0x1D.
  InitWith({"  a\tb", "", "c\x01" "d"});
  ASSERT_EQ(ArgumentCount(), 4);
  EXPECT_EQ(Argument(1).View(), "a");
  EXPECT_EQ(Argument(2).View(), "b");
  EXPECT_EQ(Argument(3).View(), "c");
  EXPECT_EQ(Argument(4).View(), "d");
  // An index past the last word gives an empty word.
  EXPECT_TRUE(Argument(5).Empty());
}

TEST(PrepareColours, KeepsFactorySetAndTakesTheTargets) {
  for (bool mono : {false, true}) {
    FreshConsole("");
    MonoOverride = mono;
    // Slots count from 1, and each gets its own value so that a moved colour shows. The seeding is
    // repeated in each pass because PrepareColours changes this table in place.
    for (int i = 1; i <= kColourSlots; ++i) DefaultsRecord.TargetColours[i] = static_cast<uint8_t>(0x80 + i);
    PrepareColours();
    for (int i = 1; i <= kColourSlots; ++i) {
      EXPECT_EQ(FactoryColours[i], kBuiltInColours[i]) << i;
      EXPECT_EQ(WorkingColours[i], 0x80 + i) << i;  // both sets as read
      // With the override on, the first twelve slots take the colours of the twelve after them:
      // slot 1 expects 0x8D, the seed of slot 13. Higher slots keep their own.
      int expectedTarget = (mono && i <= 12) ? 0x80 + i + 12 : 0x80 + i;
      EXPECT_EQ(DefaultsRecord.TargetColours[i], expectedTarget) << "slot " << i << " /M " << mono;
    }
  }
}

TEST(EnvironmentBlock, LayoutPathInDosFormAndOwnPath) {
  InitWith({}, {"HOME=/root", "PATH=/usr/bin:/opt/dos tools/:", "MYPATH=x"}, "/opt/dos/VANTOR.EXE");
  const uint8_t* e = EnvironmentBlock();
  // The strings, PATH first, each followed by a NUL; then a second NUL.
  std::string strings;
  // Becomes the index of the first NUL of the first pair, which is also the length of the strings
  // without their last terminator.
  int z = -1;
  for (int i = 0; i + 1 < kEnvironmentBlockSize; ++i)
    if (e[i] == 0 && e[i + 1] == 0) {
      z = i;
      break;
    }
  // Rules out both a block with no pair (-1) and one that starts with it (0), before z is used as
  // a length.
  ASSERT_GT(z, 0);
  strings.assign(reinterpret_cast<const char*>(e), static_cast<size_t>(z));
  // PATH moves ahead of HOME and alone has its slashes and colons converted; the space and the
  // empty last entry stay. The NULs are added as characters because a literal would be cut at the
  // first one.
  EXPECT_EQ(strings, std::string("PATH=\\usr\\bin;\\opt\\dos tools\\;") + '\0' + "HOME=/root" + '\0' +
                         "MYPATH=x");
  // The two NULs at z and the two-byte count that DOS keeps after them put the program's path at z
  // + 4.
  EXPECT_STREQ(reinterpret_cast<const char*>(e + z + 4), "\\opt\\dos\\VANTOR.EXE");
  EXPECT_EQ(DosVersion(), 0x0500);
}

TEST(EnvironmentBlock, HugeEnvironmentKeepsPathAndTheStringsEnd) {
  std::string big(40000, 'x');
  // The long string comes before PATH, so PATH survives only if it is placed first.
  InitWith({}, {"BIG=" + big, "PATH=/a:/b"});
  const uint8_t* e = EnvironmentBlock();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e), 10), "PATH=\\a;\\b");
  bool pairWithin32K = false;
  // The search stops at kEnvironmentSearchLength rather than at the block's size: a pair further
  // on would not count.
  for (int i = 0; i + 1 < kEnvironmentSearchLength; ++i)
    if (e[i] == 0 && e[i + 1] == 0) pairWithin32K = true;
  EXPECT_TRUE(pairWithin32K);
}

TEST(Terminate, RuntimeErrorLineAndExitCode) {
  FreshConsole("");
  // Column 1, row 3: the message is expected there, and the cursor on the row below it.
  MoveCursor(1, 3);
  int code = testing::CatchEnd([] { RuntimeError(100, DosService::ReadByte, 0x01F4); });
  EXPECT_EQ(code, 100);
  EXPECT_EQ(testing::RowBytes(3, 1, 31), "Runtime error 100 at 0003:01F4.");
  EXPECT_EQ(CursorRow(), 4);
  // The console is not renewed, so this message lands on row 4, where the first left the cursor.
  // The number is padded to three digits on screen, while the exit code stays 2.
  EXPECT_EQ(testing::CatchEnd([] { RuntimeError(2, DosService::OpenTargetFile, 0); }), 2);
  EXPECT_EQ(testing::RowBytes(4, 1, 31), "Runtime error 002 at 0001:0000.");
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// The batch host prints the screens a user would have seen: a switch's
// question and outcome, then the menu it went on to, each as a page.
TEST(BatchTranscript, PagesOfTheScreensShown) {
  // Comes before the write below, so that the target is created in memory and not on disk.
  testing::MemoryFiles files;
  testing::WriteFileBytes("/run/ZUMO.EXE", sample::SampleTargetBytes());
  testing::RunOptions options;
  options.directory = "/run";
  options.environment = {"PATH="};
  // The y accepts the change of mode, and Esc then leaves the menu that follows.
  testing::RunResult r = testing::RunProgram({"/NOVICE"}, "y\x1b", options);
  ASSERT_EQ(r.exitCode, 0) << r.transcript;
  size_t feed = r.transcript.find('\f');
  ASSERT_NE(feed, std::string::npos) << r.transcript;
  std::string first = r.transcript.substr(0, feed);
  std::string second = r.transcript.substr(feed + 1);
  // A search from the end limited to position 0 is a prefix test: the question must open the page.
  EXPECT_EQ(first.rfind("BRISKO currently in NOVICE mode... Change to INTERMEDIATE?  Y/[N]\n", 0), 0u)
      << first;
  EXPECT_NE(first.find("\n\n\nZUMO.EXE   successfully set to INTERMEDIATE mode\n"), std::string::npos)
      << first;
  EXPECT_NE(second.find("Default Sort Choice"), std::string::npos) << second;
  // No second form feed, so the transcript is exactly two pages.
  EXPECT_EQ(second.find('\f'), std::string::npos);
  EXPECT_EQ(r.screen, "");  // Esc in the menu: the run ends on a cleared screen
}

}  // namespace
}  // namespace vantor
