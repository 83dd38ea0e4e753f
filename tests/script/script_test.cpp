// The long options: the command line that takes them, --show's listing and
// JSON, --set's checks and writes, --file, and their errors and statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include <string>
#include <vector>

#include "script/runs.h"
#include "memory_files.h"
#include "sample_target.h"
#include "target_fixture.h"
#include "platform/pc/exit_status.h"
#include "state/layout.h"

namespace vantor {
namespace {

using testing::BuildTarget;
using testing::CommandResult;
using testing::HostCall;
using testing::ReadFileBytes;
using testing::RunCommand;
using testing::RunOptions;
using testing::StampOf;
using testing::TargetScene;
using testing::TargetShape;

TEST(LongOptions, TakenOutOfTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    RunMode mode;
    bool json;
    bool names;
    std::string file;                // "" = none
    std::vector<std::string> pairs;
    std::vector<std::string> words;  // left for the DOS-style command line
  };
  const Case cases[] = {
      {{"--show"}, RunMode::Show, false, false, "", {}, {}},
      {{"/NOVICE", "--file", "x y", "/M", "-v"}, RunMode::Interactive, false, false, "x y", {},
       {"/NOVICE", "/M", "-v"}},
      {{"--file=/M", "--show", "--json"}, RunMode::Show, true, false, "/M", {}, {}},
      {{"--names", "--show"}, RunMode::Show, false, true, "", {}, {}},
      {{"--set", "sort=by Size", "/M", "--file", "f"}, RunMode::Set, false, false, "f", {"sort=by Size", "/M"}, {}},
      {{"--show", "--show"}, RunMode::Show, false, false, "", {}, {}},
      // "--" ends the long options: what follows are DOS-style words, a
      // word that looks like a long option too.
      {{"--", "/NOVICE"}, RunMode::Interactive, false, false, "", {}, {"/NOVICE"}},
      {{"/M", "--file", "f", "--", "--show", "/I", "--"}, RunMode::Interactive, false, false, "f", {},
       {"/M", "--show", "/I", "--"}},
      {{"--set", "sort=1", "--"}, RunMode::Set, false, false, "", {"sort=1"}, {}},
      // The options of --set may stand before its pairs, as the synopsis
      // has them, or among them.
      {{"--set", "--dry-run", "sort=1", "--quiet", "mask=x", "--file", "f", "mse=0"}, RunMode::Set, false,
       false, "f", {"sort=1", "mask=x", "mse=0"}, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    std::vector<std::string> words{"vantor"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    static LongOptions options;
    ASSERT_EQ(TakeLongOptions(argc, argv.data(), options), 0);
    EXPECT_EQ(options.mode, c.mode);
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.names, c.names);
    EXPECT_EQ(options.file ? options.file : "", c.file);
    ASSERT_EQ(options.pairCount, static_cast<int>(c.pairs.size()));
    for (int i = 0; i < options.pairCount; ++i) EXPECT_EQ(options.pairs[i], c.pairs[static_cast<size_t>(i)]);
    ASSERT_EQ(argc, static_cast<int>(c.words.size()) + 1);
    for (int i = 1; i < argc; ++i) EXPECT_EQ(argv[static_cast<size_t>(i)], c.words[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
  }
}

TEST(LongOptions, CommandLinesRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--set"}, "vantor: --set: needs one name=value pair or more\n"},
      {{"--set", "--file", "x"}, "vantor: --set: needs one name=value pair or more\n"},
      {{"--show", "--set", "sort=1"}, "vantor: --set: does not go with --show or --set given before it\n"},
      {{"--json"}, "vantor: --json: goes only with --show\n"},
      {{"--file"}, "vantor: --file: needs the path of the target\n"},
      {{"--file="}, "vantor: --file: needs the path of the target\n"},
      {{"--file", "a", "--file=b"}, "vantor: --file: given more than once\n"},
      {{"--frob", "--show"}, "vantor: --frob: no such option (see vantor --help)\n"},
      {{"/NOVICE", "--show"}, "vantor: /NOVICE: does not go with --show\n"},
      {{"/I", "--set", "sort=1"}, "vantor: /I: does not go with --set\n"},
      {{"--names"}, "vantor: --names: goes only with --show\n"},
      {{"--completions"}, "vantor: --completions: needs a shell: bash, zsh or fish\n"},
      {{"--completions", "tcsh"}, "vantor: tcsh: no completions for this shell: bash, zsh or fish\n"},
      {{"--show", "--completions", "bash"}, "vantor: --completions: goes with no other option\n"},
      {{"--completions", "zsh", "--set", "sort=1"}, "vantor: --set: does not go with --completions\n"},
      {{"--completions", "fish", "/M"}, "vantor: --completions: goes with no other option\n"},
      {{"--set", "sort=1", "--", "mask=x"}, "vantor: mask=x: does not go with --set\n"},
      {{"--show", "--", "--json"}, "vantor: --json: does not go with --show\n"},
  };
  testing::MemoryFiles files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CommandResult r = RunCommand(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errors, c.message);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.transcript, "");
  }
}

// The sample target as --show lists it.
const char kSampleListing[] =
    "file=ZUMO.EXE\n"
    "version=3.1H\n"
    "marked=no\n"
    "sort=by Name\n"
    "mask=*.*\n"
    "archiver=PKARC\n"
    "check_snow=no\n"
    "direct_video=yes\n"
    "confirm_exit=yes\n"
    "colour.prompts=0E\n"
    "colour.unused=1F\n"
    "colour.selected_option=0F\n"
    "colour.signon_help=0B\n"
    "colour.border=07\n"
    "colour.normal_file=17\n"
    "colour.picker_text=03\n"
    "colour.current_tagged=5F\n"
    "colour.menu_options=70\n"
    "colour.tagged=71\n"
    "colour.current_file=4F\n"
    "colour.key_letters=74\n"
    "mono.prompts=0F\n"
    "mono.unused=09\n"
    "mono.selected_option=0F\n"
    "mono.signon_help=0F\n"
    "mono.border=07\n"
    "mono.normal_file=07\n"
    "mono.picker_text=07\n"
    "mono.current_tagged=70\n"
    "mono.menu_options=70\n"
    "mono.tagged=0F\n"
    "mono.current_file=70\n"
    "mono.key_letters=70\n"
    "novice=novice\n"
    "vid=EGA/VGA\n"
    "inv=ascending\n"
    "mse=recognize\n";

// The JSON object --show --json prints for a listing: the same names and
// text forms in the same order, as strings.
std::string JsonOf(const std::string& listing) {
  std::string json;
  for (size_t at = 0; at < listing.size();) {
    const size_t end = listing.find('\n', at);
    const std::string line = listing.substr(at, end - at);
    at = end + 1;
    const size_t equals = line.find('=');
    std::string value;
    for (char c : line.substr(equals + 1)) {
      if (c == '"' || c == '\\') value += '\\';
      value += c;
    }
    json += (json.empty() ? "{\n  \"" : ",\n  \"") + line.substr(0, equals) + "\": \"" + value + "\"";
  }
  return json + "\n}\n";
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteFileBytes(scene / "ZUMO.EXE", sample::SampleTargetBytes()); }
  CommandResult Run(const std::vector<std::string>& args, RunOptions options = {}) {
    if (options.environment.empty()) options.environment = {"PATH="};
    return RunCommand(args, {}, options);
  }
  TargetScene scene{testing::SceneFiles::Memory};
};

TEST_F(ScriptTest, ShowListsTheSample) {
  testing::SetStamp(scene / "ZUMO.EXE", 1'600'000'000, 123'456'789);
  const testing::FileStamp stamp = StampOf(scene / "ZUMO.EXE");
  CommandResult r = Run({"--show"});
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.output, kSampleListing);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.transcript, "");
  // Read through opens for reading alone: nothing written, no stamp set.
  EXPECT_EQ(testing::CallsOf(HostCall::Pwrite), 0u);
  EXPECT_EQ(testing::CallsOf(HostCall::Futimens), 0u);
  EXPECT_EQ(ReadFileBytes(scene / "ZUMO.EXE"), sample::SampleTargetBytes());
  EXPECT_EQ(StampOf(scene / "ZUMO.EXE"), stamp);

  r = Run({"--show", "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.output, JsonOf(kSampleListing));
}

// Values outside the named ones are numbers, bytes outside " " to "~" are
// escaped, and a setting whose marker is missing has no line (null in JSON).
TEST_F(ScriptTest, ShowsWhatTheFileHolds) {
  TargetShape shape;
  shape.sortLow = 7;
  shape.archiver = 3;
  shape.snow = 2;
  shape.directVideo = 0;
  shape.mask = testing::MaskBytes("\x01*\\\"", 'x');
  shape.version = testing::VersionBytes("M3.1H");
  shape.colours = std::string(24, '\x80');
  shape.flags[2].value = 2;               // INV
  shape.flags[3].present = false;         // MSE
  shape.fieldPresent[4] = false;          // ALTARC=
  BuildTarget(shape).WriteTo(scene / "ZUMO.EXE");
  const CommandResult r = Run({"--show"});
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  std::string expected =
      "file=ZUMO.EXE\nversion=M3.1H\nmarked=yes\nsort=7\nmask=\\x01*\\\\\"\ncheck_snow=2\n"
      "direct_video=no\nconfirm_exit=yes\n";
  for (const char* set : {"colour.", "mono."})
    for (const char* element : {"prompts", "unused", "selected_option", "signon_help", "border", "normal_file",
                                "picker_text", "current_tagged", "menu_options", "tagged", "current_file",
                                "key_letters"})
      expected += std::string(set) + element + "=80\n";
  expected += "novice=novice\nvid=EGA/VGA\ninv=2\n";
  EXPECT_EQ(r.output, expected);

  const CommandResult json = Run({"--show", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.errors;
  EXPECT_NE(json.output.find("\n  \"mask\": \"\\\\x01*\\\\\\\\\\\"\",\n  \"archiver\": null,\n"), std::string::npos)
      << json.output;
  EXPECT_NE(json.output.find(",\n  \"inv\": \"2\",\n  \"mse\": null\n}\n"), std::string::npos) << json.output;
}

// The target a script reads is found as a run finds it, except that a copy
// that opens only for reading counts: the one --show shows is the one
// --set changes (or refuses).
TEST_F(ScriptTest, ShowFindsTheTargetAsARunDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // besides none in the scene
    std::vector<std::string> args;
    std::string file;  // the file= line's path; "" = not found
  };
  testing::RemoveFile(scene / "ZUMO.EXE");
  const std::string dir = scene.path();
  const Case cases[] = {
      {"stored in another case", {dir + "/zumo.EXE"}, {"--show"}, "zumo.EXE"},
      {"along PATH", {"/dos/ZUMO.EXE"}, {"--show"}, "/dos/ZUMO.EXE"},
      {"in vantor's own directory", {"/opt/vantor/ZUMO.EXE"}, {"--show"}, "/opt/vantor/ZUMO.EXE"},
      {"read-only here before one along PATH", {dir + "/ZUMO.EXE:ro", "/dos/ZUMO.EXE"}, {"--show"}, "ZUMO.EXE"},
      {"--file relative", {dir + "/sub/ZUMO.EXE"}, {"--show", "--file", "sub/ZUMO.EXE"}, "sub/ZUMO.EXE"},
      {"--file absolute", {dir + "/sub/ZUMO.EXE"}, {"--show", "--file=" + dir + "/sub/ZUMO.EXE"},
       dir + "/sub/ZUMO.EXE"},
      {"--file takes no DOS rules: case", {dir + "/sub/ZUMO.EXE"}, {"--show", "--file", "sub/zumo.exe"}, ""},
      {"--file takes no DOS rules: backslash", {dir + "/sub/ZUMO.EXE"}, {"--show", "--file", "sub\\ZUMO.EXE"}, ""},
      {"--file takes no DOS rules: blanks", {dir + "/ZUMO.EXE"}, {"--show", "--file", "ZUMO.EXE "}, ""},
      {"--file with a name vantor would not look for", {dir + "/prog.bin"}, {"--show", "--file", "prog.bin"},
       "prog.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& entry : c.files) {
      const size_t colon = entry.find(':');
      const std::string path = entry.substr(0, colon);
      testing::MakeDirectories(path.substr(0, path.rfind('/')));
      testing::WriteFileBytes(path, sample::SampleTargetBytes());
      if (colon != std::string::npos) testing::SetPermissions(path, 0444);
    }
    RunOptions options;
    options.environment = {"PATH=/nowhere:/dos"};
    options.ownPath = "/opt/vantor/vantor";
    const CommandResult r = Run(c.args, options);
    if (c.file.empty()) {
      EXPECT_EQ(r.exitCode, 90);
      EXPECT_EQ(r.output, "");
      EXPECT_NE(r.errors.find(": not found\n"), std::string::npos) << r.errors;
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.errors;
      EXPECT_EQ(r.output.substr(0, r.output.find('\n')), "file=" + c.file);
      EXPECT_EQ(r.output.substr(r.output.find('\n') + 1), std::string(kSampleListing).substr(14));
    }
    for (const std::string& entry : c.files) {
      const std::string path = entry.substr(0, entry.find(':'));
      testing::SetPermissions(path, 0644);
      testing::RemoveFile(path);
    }
  }
}

// What keeps --show from printing: a line on standard error, a status of
// its own, and nothing on standard output.
TEST_F(ScriptTest, ShowErrors) {
  struct Case {
    const char* what;
    std::string bytes;  // the target ZUMO.EXE; "" = none
    std::vector<std::string> args;
    std::vector<testing::HostFault> faults;
    int status;
    std::string message;
  };
  TargetShape noBlock;
  noBlock.withBlock = false;
  TargetShape old;
  old.version = testing::VersionBytes("3.1B");
  TargetShape shortBlock;  // "COLORS=" found with 200 bytes after it
  shortBlock.blockFromEnd = 200;
  testing::MakeDirectories(scene / "dir");
  const Case cases[] = {
      {"no target", "", {"--show"}, {}, 90, "vantor: Zumo.exe: not found\n"},
      {"--file missing", "", {"--show", "--file", "nothere"}, {}, 90, "vantor: nothere: not found\n"},
      {"--file a directory", "", {"--show", "--file", "dir"}, {}, 91, "vantor: dir: not a regular file\n"},
      {"no defaults block", BuildTarget(noBlock).bytes, {"--show"}, {}, 93,
       "vantor: ZUMO.EXE: wrong version of Brisko\n"},
      {"a version before 3.1C", BuildTarget(old).bytes, {"--show"}, {}, 93,
       "vantor: ZUMO.EXE: wrong version of Brisko\n"},
      {"the block cut by the end", BuildTarget(shortBlock).bytes, {"--show"}, {}, 100,
       "vantor: ZUMO.EXE: Runtime error 100 at 0003:0800.\n"},
      {"a failed read", sample::SampleTargetBytes(), {"--show"}, {{1, EIO, HostCall::Pread}}, 161,
       "vantor: ZUMO.EXE: Runtime error 161 at 0003:95ED.\n"},  // the flags' scan reads first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (testing::FileExists(scene / "ZUMO.EXE")) testing::RemoveFile(scene / "ZUMO.EXE");
    if (!c.bytes.empty()) testing::WriteFileBytes(scene / "ZUMO.EXE", c.bytes);
    RunOptions options;
    options.faults = c.faults;
    const CommandResult r = Run(c.args, options);
    EXPECT_EQ(r.exitCode, c.status);
    EXPECT_EQ(r.errors, c.message);
    EXPECT_EQ(r.output, "");
    if (!c.bytes.empty()) {
      EXPECT_EQ(ReadFileBytes(scene / "ZUMO.EXE"), c.bytes);
    }
  }
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// After "--" the words are DOS-style ones: /NOVICE runs its switch, and a
// word that looks like a long option is one the switch rule ignores.
TEST_F(ScriptTest, DoubleDashEndsTheLongOptions) {
  sample::SampleLayout where;
  sample::SampleTargetBytes(&where);
  const CommandResult r = RunCommand({"--", "/NOVICE", "--show"}, "y\x1b", {});
  ASSERT_EQ(r.exitCode, 0) << r.errors << r.transcript;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.output, "");
  EXPECT_NE(r.transcript.find("successfully set to INTERMEDIATE mode"), std::string::npos) << r.transcript;
  EXPECT_EQ(ReadFileBytes(scene / "ZUMO.EXE")[static_cast<size_t>(where.noviceMarker + 7)], 0);
}

// A full-screen run given --file works on that file alone: the switches,
// the read and the write; a file it could not work on is refused before
// any screen, with the statuses of the scripts.
TEST_F(ScriptTest, FullScreenRunOnTheFileNamed) {
  const std::string other = "/elsewhere/Prog.Bin";
  testing::MakeDirectories("/elsewhere");
  testing::WriteFileBytes(other, sample::SampleTargetBytes());
  sample::SampleLayout where;
  sample::SampleTargetBytes(&where);
  // /NOVICE answered Y; the sort choice cycled, down to Exit, written.
  std::string keys = "y\r";
  for (int i = 0; i < 7; ++i) keys += std::string("\0P", 2);
  const CommandResult r = RunCommand({"--file", other, "/NOVICE"}, keys + "\ry", {});
  ASSERT_EQ(r.exitCode, 0) << r.errors << r.transcript;
  EXPECT_EQ(r.errors, "");
  EXPECT_NE(r.transcript.find("successfully set to INTERMEDIATE mode"), std::string::npos) << r.transcript;
  const std::string after = ReadFileBytes(other);
  std::string expected = sample::SampleTargetBytes();
  expected[static_cast<size_t>(where.noviceMarker + 7)] = 0;
  expected[static_cast<size_t>(where.blockPosition + 37)] = 2;  // by Extension
  expected.replace(static_cast<size_t>(where.blockPosition + 127), 6, "\x05M3.1H");
  EXPECT_EQ(after, expected);
  EXPECT_EQ(ReadFileBytes(scene / "ZUMO.EXE"), sample::SampleTargetBytes());  // the look-up's is left alone

  testing::MakeDirectories(scene / "dir");
  testing::WriteFileBytes(scene / "ro", sample::SampleTargetBytes());
  testing::SetPermissions(scene / "ro", 0444);
  const struct {
    const char* path;
    int status;
    std::string message;
  } refused[] = {
      {"missing", 90, "vantor: missing: not found\n"},
      {"dir", 91, "vantor: dir: not a regular file\n"},
      {"ro", 92, "vantor: ro: not writable\n"},
  };
  for (const auto& c : refused) {
    const CommandResult no = RunCommand({"--file", c.path}, "\x1b", {});
    EXPECT_EQ(no.exitCode, c.status) << c.path;
    EXPECT_EQ(no.errors, c.message);
    EXPECT_EQ(no.transcript, "") << c.path;
  }
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// The listing's lines, each a word for --set.
std::vector<std::string> LinesOf(const std::string& listing) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < listing.size();) {
    const size_t end = listing.find('\n', at);
    lines.push_back(listing.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Every line of --show fed back to --set on the same file changes nothing:
// no write, no flush, no stamp, no line, status 0. Fed to another copy, the
// listing makes it show the same (the version taking its mark), and says
// each setting it changed.
TEST_F(ScriptTest, RoundTrip) {
  TargetShape odd;  // values a menu would not give
  odd.sortLow = 0xF9, odd.sortHigh = 0xFF;  // -7
  odd.archiver = 3;
  odd.mask = testing::StoredString(12, 200, "\x01*\\\" =", '\xC4');  // a length byte past the places
  odd.colours = std::string("\x8F\x00\xFF", 3) + std::string(21, '\x12');
  odd.flags[1].value = 7;
  odd.snow = 255;
  const std::string sample = sample::SampleTargetBytes();
  std::string oddListing;
  for (const std::string& original : {sample, BuildTarget(odd).bytes}) {
    testing::WriteFileBytes(scene / "ZUMO.EXE", original);
    testing::SetStamp(scene / "ZUMO.EXE", 1'500'000'000, 987'654'321);
    const CommandResult shown = Run({"--show"});
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    oddListing = shown.output;
    std::vector<std::string> args{"--set"};
    for (const std::string& line : LinesOf(shown.output)) args.push_back(line);
    const CommandResult set = Run(args);
    EXPECT_EQ(set.exitCode, 0) << set.errors;
    EXPECT_EQ(set.output, "");
    EXPECT_EQ(set.errors, "");
    EXPECT_EQ(testing::CallsOf(HostCall::Pwrite) + testing::CallsOf(HostCall::Fdatasync) +
                  testing::CallsOf(HostCall::Futimens),
              0u);
    EXPECT_TRUE(ReadFileBytes(scene / "ZUMO.EXE") == original);
    EXPECT_EQ(StampOf(scene / "ZUMO.EXE"), (testing::FileStamp{1'500'000'000, 987'654'321}));

    // The listing with the colours in words holds the same values: a no-op too.
    const CommandResult named = Run({"--show", "--names"});
    ASSERT_EQ(named.exitCode, 0) << named.errors;
    const char* prompts = original == sample ? "colour.prompts=yellow on black\n"
                                             : "colour.prompts=blink white on black\n";
    EXPECT_NE(named.output.find(prompts), std::string::npos) << named.output;
    std::vector<std::string> namedArgs{"--set"};
    for (const std::string& line : LinesOf(named.output)) namedArgs.push_back(line);
    const CommandResult namedSet = Run(namedArgs);
    EXPECT_EQ(namedSet.exitCode, 0) << namedSet.errors;
    EXPECT_EQ(namedSet.output, "");
    EXPECT_TRUE(ReadFileBytes(scene / "ZUMO.EXE") == original);
  }

  // The odd copy's listing on the sample.
  testing::WriteFileBytes(scene / "ZUMO.EXE", sample);
  testing::SetStamp(scene / "ZUMO.EXE", 1'500'000'000, 987'654'321);
  std::vector<std::string> args{"--set"};
  for (const std::string& line : LinesOf(oddListing)) args.push_back(line);
  const CommandResult set = Run(args);
  ASSERT_EQ(set.exitCode, 0) << set.errors;
  const std::string said = "version: 3.1H -> M3.1H\nmarked: no -> yes\nsort: by Name -> -7\n"
                           "mask: *.* -> \\x01*\\\\\" =";
  EXPECT_EQ(set.output.substr(0, said.size()), said);
  EXPECT_EQ(StampOf(scene / "ZUMO.EXE"), (testing::FileStamp{1'500'000'000, 987'654'321}));
  std::string expectedListing = oddListing;
  expectedListing.replace(expectedListing.find("version=3.1H\nmarked=no"), 22, "version=M3.1H\nmarked=yes");
  // The length byte 200 is the odd copy's; the sample's mask takes 12 from the text.
  EXPECT_EQ(Run({"--show"}).output, expectedListing);
}

// --set changes the places of the values it names and the version's, nothing
// else; the flags are written as the switches write them, without the mark.
TEST_F(ScriptTest, SetWritesOnlyWhatItNames) {
  sample::SampleLayout where;
  const std::string original = sample::SampleTargetBytes(&where);
  struct Case {
    std::vector<std::string> pairs;
    std::vector<std::pair<int32_t, std::string>> changes;  // file offset, new bytes
    const char* lines;  // what --set says it changed
  };
  const int32_t block = where.blockPosition;
  const std::string marked = "version: 3.1H -> M3.1H\nmarked: no -> yes\n";
  const Case cases[] = {
      {{"sort=by Size", "mask=*.TXT"},
       {{block + 37, std::string("\x03\x00", 2)}, {block + 45, "\x05*.TXT"}, {block + 127, "\x05M3.1H"}},
       "sort: by Name -> by Size\nmask: *.* -> *.TXT\n"},
      {{"colour.current_file=1e", "mono.picker_text=F0"},
       {{block + 7 + 10, "\x1E"}, {block + 7 + 18, "\xF0"}, {block + 127, "\x05M3.1H"}},
       "colour.current_file: 4F -> 1E\nmono.picker_text: 07 -> F0\n"},
      {{"check_snow=2", "confirm_exit=no", "archiver=PAK"},  // a yes/no byte is stored as given
       {{block + 78, "\x02"}, {block + 101, std::string(1, '\0')}, {block + 67, "\x04"}, {block + 127, "\x05M3.1H"}},
       "archiver: PKARC -> PAK\ncheck_snow: no -> 2\nconfirm_exit: yes -> no\n"},
      {{"novice=no", "mse=7"},
       {{where.noviceMarker + 7, std::string(1, '\0')}, {where.mouseMarker + 4, "\x07"}},
       "novice: novice -> intermediate\nmse: recognize -> 7\n"},
      {{"vid=EGA/VGA", "inv=descending"}, {{where.sortDirMarker + 4, "\x01"}},  // vid holds it already
       "inv: ascending -> descending\n"},
      {{"mask="}, {{block + 45, std::string(1, '\0')}, {block + 127, "\x05M3.1H"}},  // "*.*" kept after it
       "mask: *.* -> \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs.front());
    testing::WriteFileBytes(scene / "ZUMO.EXE", original);
    testing::SetStamp(scene / "ZUMO.EXE", 1'400'000'000, 1);
    std::vector<std::string> args{"--set"};
    args.insert(args.end(), c.pairs.begin(), c.pairs.end());
    const CommandResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string expected = original;
    for (const auto& [at, bytes] : c.changes) expected.replace(static_cast<size_t>(at), bytes.size(), bytes);
    EXPECT_TRUE(ReadFileBytes(scene / "ZUMO.EXE") == expected);
    EXPECT_EQ(StampOf(scene / "ZUMO.EXE"), (testing::FileStamp{1'400'000'000, 1}));
    const bool marks = expected.compare(static_cast<size_t>(block + 127), 6, "\x05M3.1H") == 0;
    EXPECT_EQ(r.output, (marks ? marked : "") + c.lines);
    // The same again: nothing differs now, nothing is written or said;
    // --quiet says nothing either way.
    const CommandResult again = Run(args);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.output, "");
    EXPECT_EQ(testing::CallsOf(HostCall::Pwrite), 0u);
    testing::WriteFileBytes(scene / "ZUMO.EXE", original);
    args.push_back("--quiet");
    const CommandResult quiet = Run(args);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.output, "");
    EXPECT_TRUE(ReadFileBytes(scene / "ZUMO.EXE") == expected);
  }

  // --file names the target for --set as for --show.
  testing::WriteFileBytes(scene / "ZUMO.EXE", original);
  testing::MakeDirectories("/tree/a");
  testing::WriteFileBytes("/tree/a/zumo.exe", original);
  const CommandResult r = Run({"--file", "/tree/a/zumo.exe", "--set", "sort=Unsorted"});
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(ReadFileBytes("/tree/a/zumo.exe")[static_cast<size_t>(block + 37)], '\0');
  EXPECT_TRUE(ReadFileBytes(scene / "ZUMO.EXE") == original);
}

// A pair that cannot be taken, for any reason, stops --set before anything
// is written: one line naming each such pair, status 2.
TEST_F(ScriptTest, SetRefusesBadPairs) {
  TargetShape lacking;
  lacking.fieldPresent[2] = false;  // no SORT=
  lacking.flags[3].present = false;  // no MSE=
  const std::string lackingBytes = BuildTarget(lacking).bytes;
  testing::WriteFileBytes("/other/ZUMO.EXE", sample::SampleTargetBytes());
  struct Case {
    std::vector<std::string> pairs;
    std::string errors;
    bool lackingTarget = false;
  };
  const Case cases[] = {
      {{"sort=by Size", "colour=0E"}, "vantor: colour=0E: no such setting (vantor --show prints every name)\n"},
      {{"Sort=by Size"}, "vantor: Sort=by Size: no such setting (vantor --show prints every name)\n"},
      {{"sort"}, "vantor: sort: not a setting: give name=value\n"},
      {{"sort=by Size", "sort=by Date"}, "vantor: sort=by Date: named more than once\n"},
      {{"mask=*.\\q"}, "vantor: mask=*.\\q: a \"\\\" that is not \"\\\\\" or \"\\x\" and two hexadecimal digits\n"},
      {{"colour.tagged=100", "vid=MDA", "mono.border=yellow on light blue"},
       "vantor: colour.tagged=100: takes an attribute: one or two hexadecimal digits (00 to FF), or colour "
       "names such as yellow on blue or blink white on red\n"
       "vantor: vid=MDA: takes EGA/VGA, CGA, yes, no or a number from 0 to 255\n"
       "vantor: mono.border=yellow on light blue: takes an attribute: one or two hexadecimal digits (00 to FF), "
       "or colour names such as yellow on blue or blink white on red\n"},
      {{"mask=*.TXT", "sort=by Size", "mse=ignore"},
       "vantor: sort=by Size: the target has no SORT= marker\nvantor: mse=ignore: the target has no MSE= marker\n",
       true},
      {{"version=3.1J", "marked=yes", "sort=by Size"},
       "vantor: version=3.1J: read-only, and the target's is 3.1H\n"
       "vantor: marked=yes: read-only, and the target's is no\n"},
      {{"file=/other/ZUMO.EXE", "sort=4"}, "vantor: file=/other/ZUMO.EXE: names another file than the target\n"},
      {{"file=nothing/there", "sort=4"}, "vantor: file=nothing/there: names another file than the target\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs.front());
    const std::string original = c.lackingTarget ? lackingBytes : sample::SampleTargetBytes();
    testing::WriteFileBytes(scene / "ZUMO.EXE", original);
    std::vector<std::string> args{"--set"};
    args.insert(args.end(), c.pairs.begin(), c.pairs.end());
    const CommandResult r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(testing::CallsOf(HostCall::Pwrite), 0u);
    EXPECT_TRUE(ReadFileBytes(scene / "ZUMO.EXE") == original);
  }

  // The read-only lines are taken when they hold: the file however named.
  for (const std::string& file : {std::string("ZUMO.EXE"), scene / "ZUMO.EXE", std::string("./ZUMO.EXE")}) {
    const CommandResult r = Run({"--set", "file=" + file, "version=3.1H", "marked=no"});
    EXPECT_EQ(r.exitCode, 0) << file << ": " << r.errors;
  }
}

// --dry-run beside a real --set, each on its own copy of a target that
// makes a write go wrong in its own way: the same lines, the same messages,
// the same status, and the dry run writes nothing at all.
TEST_F(ScriptTest, ADryRunSaysWhatTheWriteWouldSayAndWritesNothing) {
  TargetShape old;
  old.version = testing::VersionBytes("3.1B");
  TargetShape noSort;
  noSort.fieldPresent[kFieldSort] = false;
  TargetShape six;
  six.version = testing::VersionBytes("100.1H");
  TargetShape odd;
  odd.snow = 255;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> pairs;
    mode_t permissions = 0644;
    bool anotherOwner = false;
    int status;
  };
  const std::string sample = sample::SampleTargetBytes();
  const Case cases[] = {
      {"two values and a flag", sample, {"sort=by Size", "colour.border=1E", "mse=ignore"}, 0644, false, 0},
      {"what the file holds", sample, {"sort=by Name", "novice=novice"}, 0644, false, 0},
      {"a read-only copy", sample, {"sort=by Size"}, 0444, false, kExitTargetNotWritable},
      {"a read-only copy that holds it", sample, {"sort=by Name"}, 0444, false, 0},
      {"another user's copy", sample, {"sort=by Size"}, 0644, true, kExitStampNotKept},
      {"too old a version", BuildTarget(old).bytes, {"sort=by Size"}, 0644, false, kExitTargetWrongVersion},
      {"no SORT= marker", BuildTarget(noSort).bytes, {"sort=by Size", "mask=A"}, 0644, false, kExitBadUsage},
      {"a version the mark would cut", BuildTarget(six).bytes, {"sort=by Size"}, 0644, false, 0},
      {"a yes/no byte of 255", BuildTarget(odd).bytes, {"check_snow=255", "direct_video=2"}, 0644, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandResult results[2];
    for (const bool dry : {true, false}) {
      testing::WriteFileBytes(scene / "ZUMO.EXE", c.bytes);
      testing::SetPermissions(scene / "ZUMO.EXE", c.permissions);
      testing::CurrentMemoryFiles()->SetOwner(scene / "ZUMO.EXE", c.anotherOwner ? geteuid() + 1 : geteuid());
      std::vector<std::string> args{"--set"};
      args.insert(args.end(), c.pairs.begin(), c.pairs.end());
      if (dry) args.push_back("--dry-run");
      results[dry ? 0 : 1] = Run(args);
      if (dry) {
        EXPECT_EQ(testing::CallsOf(HostCall::Pwrite) + testing::CallsOf(HostCall::Fdatasync), 0u);
        EXPECT_TRUE(ReadFileBytes(scene / "ZUMO.EXE") == c.bytes);
      }
    }
    EXPECT_EQ(results[0].exitCode, c.status) << results[0].errors;
    EXPECT_EQ(results[1].exitCode, c.status) << results[1].errors;
    EXPECT_EQ(results[0].output, results[1].output);
    EXPECT_EQ(results[0].errors, results[1].errors);
    EXPECT_EQ(results[1].output.empty(), c.status != 0 || std::string(c.what) == "what the file holds" ||
                                             std::string(c.what) == "a read-only copy that holds it");
  }
}

TEST_F(ScriptTest, SetOnATargetThatCannotBeWritten) {
  testing::SetPermissions(scene / "ZUMO.EXE", 0444);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--set", "sort=by Size"},
        std::vector<std::string>{"--file", scene / "ZUMO.EXE", "--set", "sort=by Size"}}) {
    const CommandResult r = Run(args);
    EXPECT_EQ(r.exitCode, 92);
    EXPECT_EQ(r.errors, "vantor: " + std::string(args[0] == "--file" ? scene / "ZUMO.EXE" : "ZUMO.EXE") +
                            ": not writable\n");
    EXPECT_TRUE(ReadFileBytes(scene / "ZUMO.EXE") == sample::SampleTargetBytes());
  }
}

// Another program saves a copy over the target every time the run has
// opened it and is about to lock it, on and on: --set gives up, writes into
// none of the copies, and says so; --show, which only reads, lists the copy
// it opened.
TEST_F(ScriptTest, ATargetThatKeepsBeingReplaced) {
  testing::MemoryFiles& files = *testing::CurrentMemoryFiles();
  const std::string path = scene / "ZUMO.EXE";
  int copies = 0;
  testing::SetHostCallHook([&](HostCall call, uint32_t) {
    if (call != HostCall::Lock) return;
    files.WriteFile(path + ".NEW", sample::SampleTargetBytes());
    files.Rename(path + ".NEW", path);
    ++copies;
  });
  const CommandResult set = Run({"--set", "sort=by Size"});
  const CommandResult show = Run({"--show"});
  testing::SetHostCallHook(nullptr);
  EXPECT_EQ(set.exitCode, kExitWriteLost);
  EXPECT_EQ(set.output, "");
  EXPECT_EQ(set.errors, "vantor: ZUMO.EXE: changed since it was read: nothing written\n");
  EXPECT_GT(copies, 2);
  EXPECT_TRUE(ReadFileBytes(path) == sample::SampleTargetBytes());
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_EQ(show.output, kSampleListing);
}

// Every host call of a --set failed in turn: the run either ends as the
// clean one did, or it ends with a status other than 0 and one line on
// standard error, and after a failed write a second that says what the file
// shows: nothing written, or what was; the file holds nothing but what the
// clean run wrote.
TEST_F(ScriptTest, SetWithEachHostCallFailedInTurn) {
  const std::string original = sample::SampleTargetBytes();
  const std::vector<std::string> args{"--set", "sort=by Date", "novice=intermediate"};
  auto run = [&](std::vector<testing::HostFault> faults) {
    testing::WriteFileBytes(scene / "ZUMO.EXE", original);
    testing::SetStamp(scene / "ZUMO.EXE", 1'300'000'000, 5);
    RunOptions options;
    options.faults = std::move(faults);
    return Run(args, options);
  };
  const CommandResult clean = run({});
  ASSERT_EQ(clean.exitCode, 0);
  ASSERT_EQ(clean.output, "version: 3.1H -> M3.1H\nmarked: no -> yes\nsort: by Name -> by Date\nnovice: novice -> intermediate\n");
  const size_t calls = testing::HostCallLog().size();
  const std::string written = ReadFileBytes(scene / "ZUMO.EXE");
  ASSERT_NE(written, original);
  std::set<int> statuses;
  for (size_t i = 1; i <= calls; ++i) {
    const CommandResult r = run({{static_cast<uint32_t>(i), EIO}});
    const std::string where = "call " + std::to_string(i) + " (" +
                              testing::HostCallName(testing::HostCallLog()[i - 1].call) + ") failed";
    const std::string after = ReadFileBytes(scene / "ZUMO.EXE");
    ASSERT_EQ(after.size(), original.size()) << where;
    for (size_t k = 0; k < after.size(); ++k)
      ASSERT_TRUE(after[k] == original[k] || after[k] == written[k]) << where << ": byte " << k;
    // The lines come only once the write is done.
    EXPECT_EQ(r.output, r.exitCode == 0 ? clean.output : "") << where;
    if (r.exitCode == 0) {
      EXPECT_TRUE(after == written) << where << ": status 0 without the write";
      // The time not set back is said, the write stands.
      EXPECT_EQ(r.errors, testing::HostCallLog()[i - 1].call == HostCall::Futimens
                              ? "vantor: ZUMO.EXE: written, but its date and time could not be set back\n"
                              : "")
          << where;
    } else {
      EXPECT_EQ(r.errors.rfind("vantor: ", 0), 0u) << where << ": " << r.errors;
      const size_t firstEnd = r.errors.find('\n');
      if (firstEnd != r.errors.size() - 1) {
        const std::string note = r.errors.substr(firstEnd + 1);
        EXPECT_NE(r.errors.find("Runtime error"), std::string::npos) << where << ": " << r.errors;
        EXPECT_EQ(note.find('\n'), note.size() - 1) << where << ": " << r.errors;
        EXPECT_EQ(note.find("nothing written") != std::string::npos, after == original) << where << ": " << note;
      }
    }
    statuses.insert(r.exitCode);
  }
  // The look-up, the read, the write, its flush and the close all had their
  // turn: not found, and the runtime errors of each. One open holds the
  // whole --set, so no write is ever lost to a change in between (75).
  EXPECT_FALSE(statuses.count(kExitWriteLost));
  for (int status : {0, 90, 161, 160, 162})
    EXPECT_TRUE(statuses.count(status)) << "no faulted run ended with " << status;
}

}  // namespace
}  // namespace vantor
