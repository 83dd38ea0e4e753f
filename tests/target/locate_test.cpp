// Looking up the target: the text helpers, the order of the places searched,
// and the prompt for another name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/helpers.h"
#include "state/colours.h"
#include "state/target_access.h"
#include "platform/pc/console.h"
#include "target/defaults.h"
#include "target/locate.h"
#include "target_fixture.h"

namespace vantor {
namespace {

using testing::BuildTarget;
using testing::CatchEnd;
using testing::KeyHookHost;
using testing::RowText;
using testing::Trimmed;
using testing::TargetScene;


std::string DosForm(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

TEST(LocateText, DirectoryPartAndTrailingBackslash) {
  const char* const directories[][2] = {
      {"C:\\TOOLS\\INSTALL.EXE", "C:\\TOOLS"},
      {"C:\\INSTALL.EXE", "C:\\"},  // the root keeps its backslash
      {"C:INSTALL.EXE", "C:"},
      {"\\INSTALL.EXE", "\\"},
      {"INSTALL.EXE", ""},
      {"A\\B\\", "A\\B"},
      {"\\tmp\\x/y\\vantor", "\\tmp\\x/y"},  // "/" is no separator
      {"dir/vantor", ""},
  };
  for (const auto& d : directories) EXPECT_EQ(DirectoryPart(FileName(d[0])), d[1]) << d[0];

  const char* const trailing[][2] = {
      {"", ""},         {"C:", "C:"},          {"C:\\", "C:\\"},
      {"C:\\DOS\\", "C:\\DOS\\"}, {"C:\\DOS", "C:\\DOS\\"}, {" d ", " d \\"},
  };
  for (const auto& t : trailing) EXPECT_EQ(WithTrailingBackslash(FileName(t[0])), t[1]) << t[0];
}

// Files put in some of the places, and the name under which LocateFile finds
// the target. The installer runs from bin/; PATH holds, in this order, an
// empty entry, the absolute p1, an empty entry, " p2" (with its blank), p3
// and a trailing empty entry.
struct PlaceCase {
  const char* what;
  std::vector<std::string> files;  // "kind:relative path"; kinds file, ro, dir, fifo, dev
  std::string name;                // what is looked up
  std::string expected;            // "@" stands for the scratch directory; "" = not found
};

void Make(const TargetScene& scene, const std::string& entry) {
  const size_t colon = entry.find(':');
  const std::string kind = entry.substr(0, colon);
  const std::string path = scene / entry.substr(colon + 1);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (kind == "dir") {
    std::filesystem::create_directory(path);
  } else if (kind == "fifo") {
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
  } else if (kind == "dev") {
    std::filesystem::create_symlink("/dev/null", path);
  } else {
    BuildTarget().WriteTo(path);
    if (kind == "ro") std::filesystem::permissions(path, std::filesystem::perms(0444));
  }
}

TEST(LocateFile, SearchOrder) {
  const std::string zumo = "Zumo.exe  ";
  const PlaceCase cases[] = {
      {"under its own name first", {"file:ZUMO.EXE", "file:bin/ZUMO.EXE", "file:p1/ZUMO.EXE"}, zumo, zumo},
      {"relative names stay relative", {"file:sub/zumo.exe"}, "sub\\Zumo.exe", "sub\\Zumo.exe"},
      {"then the installer's directory", {"file:bin/ZUMO.EXE", "file:p1/ZUMO.EXE"}, zumo,
       "@\\bin\\" + zumo},
      {"then PATH from the left, empty entries passed over", {"file:p1/ZUMO.EXE", "file:p3/ZUMO.EXE"},
       zumo, "@\\p1\\" + zumo},
      {"an entry keeps its blank", {"file: p2/ZUMO.EXE", "file:p3/ZUMO.EXE"}, zumo, " p2\\" + zumo},
      {"the last entry", {"file:p3/ZUMO.EXE"}, zumo, "p3\\" + zumo},
      {"a name with a directory is put behind every place", {"file:p3/sub/ZUMO.EXE"}, "sub\\ZUMO.EXE",
       "p3\\sub\\ZUMO.EXE"},
      {"read-only, directory, FIFO and device count as absent",
       {"ro:ZUMO.EXE", "dir:bin/ZUMO.EXE", "fifo:p1/ZUMO.EXE", "dev: p2/ZUMO.EXE", "file:p3/ZUMO.EXE"},
       zumo, "p3\\" + zumo},
      {"nowhere", {}, zumo, ""},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TargetScene scene;
    scene.SetEnvironment({"PATH=:" + scene.path() + "/p1:: p2:p3:"}, scene / "bin/vantor");
    scene.Console("");
    for (const std::string& f : c.files) Make(scene, f);

    FileName found{std::string_view(c.name)};
    const bool ok = LocateFile(found, found);
    std::string expected = c.expected;
    if (expected.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(found, c.name);  // unchanged when not found
    } else {
      if (expected[0] == '@') expected = DosForm(scene.path()) + expected.substr(1);
      EXPECT_TRUE(ok);
      EXPECT_EQ(found, expected);
    }
  }
}

// path= in lower case and MYPATH= are other variables, not PATH.
TEST(LocateFile, WithoutPathOnlyTheFirstTwoPlaces) {
  TargetScene scene;
  scene.SetEnvironment({"path=p1", "MYPATH=p1", "X=PATH=p1"}, scene / "bin/vantor");
  scene.Console("");
  Make(scene, "file:p1/ZUMO.EXE");
  FileName found = TargetFileName;
  EXPECT_FALSE(LocateFile(found, found));
  Make(scene, "file:bin/ZUMO.EXE");
  EXPECT_TRUE(LocateFile(found, found));
  EXPECT_EQ(found, DosForm(scene / "bin/") + "Zumo.exe  ");
}

// Places longer than a DOS name or the environment block can hold are
// searched all the same: the installer's own directory past 100 bytes, a
// PATH entry past 255, and entries that lie past the block's 32 000 bytes.
// What the look-up returns is the place in DOS form and the name, cut to 255
// characters, and the operations that follow open the file at that place.
TEST(LocateFile, LongPlacesAreSearched) {
  const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(100, 'f');
  std::string manyEntries;
  for (int i = 0; i < 3000; ++i) manyEntries += "/nonexistent/" + std::to_string(10000 + i) + ":";
  struct Case {
    const char* what;
    std::vector<std::string> environment;  // "@" stands for the scratch directory
    std::string own;                       // the installer's path
    std::string at;                        // where the target is
  };
  const Case cases[] = {
      {"an own directory of 350 bytes", {"PATH="}, "@/" + deep + "/vantor", deep},
      {"a PATH entry of 350 bytes", {"PATH=/nonexistent:@/" + deep}, "/nonexistent/vantor", deep},
      {"a PATH entry past byte 32 000", {"PATH=" + manyEntries + "@/p"}, "/nonexistent/vantor", "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TargetScene scene;
    auto here = [&](std::string text) {
      for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@'))
        text.replace(at, 1, scene.path());
      return text;
    };
    std::vector<std::string> environment;
    for (const std::string& e : c.environment) environment.push_back(here(e));
    scene.SetEnvironment(environment, here(c.own));
    scene.Console("");
    std::filesystem::create_directories(scene / c.at);
    BuildTarget().WriteTo(scene / (c.at + "/ZUMO.EXE"));
    FileName found = TargetFileName;
    ASSERT_TRUE(LocateFile(found, found));
    const std::string shown = DosForm(scene / (c.at + "/")) + "Zumo.exe  ";
    EXPECT_EQ(found, shown.substr(0, 255));
    EXPECT_EQ(CatchEnd([] { ReadDefaults(); }), -1) << RowText(1);
    EXPECT_EQ(BlockPosition, BuildTarget().blockPosition);
  }
}

// The prompt, with the screen looked at while the first key is awaited.
struct PromptView {
  std::string row1, row2;
  int column = 0, row = 0;
};

TEST(PromptForTargetName, ScreenAndField) {
  TargetScene scene;
  scene.Console("");
  KeyHookHost host("zumo\r");
  PromptView view;
  host.onKey = [&](size_t n) {
    if (n == 0) view = {RowText(1), RowText(2), CursorColumn(), CursorRow()};
  };
  host.Install();
  EXPECT_EQ(CatchEnd([] { PromptForTargetName(); }), -1);
  EXPECT_EQ(Trimmed(view.row1), "Zumo.exe   not found...");
  EXPECT_EQ(Trimmed(view.row2), "Enter BRISKO version 3.x filename: ____________");
  EXPECT_EQ(view.column, 36);
  EXPECT_EQ(view.row, 2);
  EXPECT_EQ(CellAttribute(1, 1), ColourRole[1]);
  EXPECT_EQ(TargetFileName, "ZUMO.EXE");
}

TEST(PromptForTargetName, TypedNames) {
  const char* const cases[][2] = {
      {"zumo", "ZUMO.EXE"},       {"zumo.", "ZUMO."},       {"..\\zumo", "..\\ZUMO"},
      {"b.exe", "B.EXE"},         {"abcdefghijklmn", "ABCDEFGHIJKL.EXE"},  // 12 typed, 16 in all
  };
  TargetScene scene;
  for (const auto& c : cases) {
    scene.Console(std::string(c[0]) + "\r");
    EXPECT_EQ(CatchEnd([] { PromptForTargetName(); }), -1) << c[0];
    EXPECT_EQ(TargetFileName, c[1]) << c[0];
  }
}

TEST(PromptForTargetName, EmptyAnswerEndsTheRunWithTheNormalCursor) {
  TargetScene scene;
  scene.Console("\r");
  HideCursor();
  EXPECT_EQ(CatchEnd([] { PromptForTargetName(); }), 0);
  EXPECT_EQ(CursorShape(), 0x0607);
  EXPECT_EQ(Trimmed(RowText(1)), "Zumo.exe   not found...");  // the screen stays
}

TEST(PromptForTargetName, WrongNamesBringItBackWithoutGrowingTheStack) {
  TargetScene scene;
  std::string keys;
  for (int i = 0; i < 40; ++i) keys += "nofile\r";
  keys += "other\r";  // this one exists
  scene.Console("");
  BuildTarget().WriteTo(scene / "OTHER.EXE");
  KeyHookHost host(keys);
  int prompts = 0;
  bool everyPromptNamedTheLastTry = true;
  host.onKey = [&](size_t n) {
    if (n % 7 != 0) return;  // the first key of each answer
    ++prompts;
    const std::string expected = n == 0 ? "Zumo.exe   not found..." : "NOFILE.EXE not found...";
    if (Trimmed(RowText(1)) != expected) everyPromptNamedTheLastTry = false;
  };
  host.Install();
  EXPECT_EQ(CatchEnd([] { ReadDefaults(); }), -1);
  EXPECT_EQ(TargetFileName, "OTHER.EXE");
  EXPECT_EQ(prompts, 41);
  EXPECT_TRUE(everyPromptNamedTheLastTry);
  // Every key was awaited from the same depth: the restart is a loop.
  auto [low, high] = std::minmax_element(host.waitFrames.begin(), host.waitFrames.end());
  EXPECT_EQ(*high - *low, 0u);
}

TEST(PromptForTargetName, RefusedKindsOfFileLeadToThePrompt) {
  for (const char* kind : {"fifo", "dir", "dev", "ro"}) {
    SCOPED_TRACE(kind);
    TargetScene scene;
    scene.Console("\r");
    Make(scene, std::string(kind) + ":ZUMO.EXE");
    EXPECT_EQ(CatchEnd([] { ReadDefaults(); }), 0);
    EXPECT_EQ(Trimmed(RowText(1)), "Zumo.exe   not found...");
  }
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// A file whose permission bits allow writing but which refuses to open for
// reading and writing counts as absent, as the look-up rules say: the
// prompt comes, and no runtime error.
void ExpectThePrompt() {
  EXPECT_EQ(CatchEnd([] { ReadDefaults(); }), 0);
  EXPECT_EQ(Trimmed(RowText(1)), "Zumo.exe   not found...");
}

TEST(PromptForTargetName, AnAppendOnlyFileLeadsToThePrompt) {
  TargetScene scene;
  scene.Console("\r");
  const std::string file = scene / "ZUMO.EXE";
  BuildTarget().WriteTo(file);
  std::string reason;
  if (!testing::SetAppendOnly(file, true, reason)) GTEST_SKIP() << reason;
  ExpectThePrompt();
  testing::SetAppendOnly(file, false, reason);
}

TEST(PromptForTargetName, ARunningProgramLeadsToThePrompt) {
  TargetScene scene;
  scene.Console("\r");
  const testing::RunningCopy running(scene / "ZUMO.EXE");
  if (!running.running()) GTEST_SKIP() << running.reason();
  ExpectThePrompt();
}

}  // namespace
}  // namespace vantor
