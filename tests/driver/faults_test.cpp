// Every host call of each end-to-end scenario, failed in turn with each error
// that call can meet: the run must report it as a runtime error with its
// number as the exit code (or, for the stamp, not at all), keep every byte
// the host took before the fault and nothing else, and carry interrupted
// calls and short transfers through unseen. A look-up that fails finds
// nothing, as it may without a word.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host_faults.h"
#include "memory_files.h"
#include "reference_layout.h"
#include "run_harness.h"
#include "screen_checks.h"
#include "sample_target.h"
#include "platform/pc/exit_status.h"
#include "state/layout.h"

namespace vantor {
namespace {

using testing::HostCall;
using testing::HostCallRecord;
using testing::HostFault;
using testing::ReadFileBytes;
using testing::RunOptions;
using testing::RunProgram;
using testing::RunResult;
using testing::WriteFileBytes;

// The file positions a clean run writes: the eight values of the defaults
// block, or one flag byte.
enum class Writes { Block, NoviceFlag, VideoFlag, SortDirFlag, MouseFlag };

// What happens to the target while the run's question waits.
enum class Change {
  None,
  DifferentFile,  // rewritten in place: the same layout, other values at every place a write goes
  IdenticalCopy,  // a copy of it renamed over it: another inode, the same bytes
};

struct Scenario {
  const char* name;
  std::vector<std::string> args;
  std::string keys;
  Writes writes;
  Change change = Change::None;
  size_t question = 0;  // the key the question waits for
};

const std::string kTypicalKeys = "\r" + testing::Times(7, testing::kDown) + "\ry";
constexpr size_t kWriteQuestion = 16;

const Scenario kScenarios[] = {
    {"novice yes", {"/NOVICE"}, "y\x1b", Writes::NoviceFlag},
    {"video yes", {"/EGA"}, "y\x1b", Writes::VideoFlag},
    {"sort direction yes", {"/I"}, "y\x1b", Writes::SortDirFlag},
    {"mouse yes", {"/MOUSE"}, "y\x1b", Writes::MouseFlag},
    {"typical run with a write", {}, kTypicalKeys, Writes::Block},
    {"novice yes, replaced by a different file", {"/NOVICE"}, "y\x1b", Writes::NoviceFlag, Change::DifferentFile, 0},
    {"novice yes, replaced by an identical copy", {"/NOVICE"}, "y\x1b", Writes::NoviceFlag, Change::IdenticalCopy, 0},
    {"typical run, replaced by a different file", {}, kTypicalKeys, Writes::Block, Change::DifferentFile,
     kWriteQuestion},
    {"typical run, replaced by an identical copy", {}, kTypicalKeys, Writes::Block, Change::IdenticalCopy,
     kWriteQuestion},
};

// The stamps: the target's when it is read, and the replacement's.
constexpr testing::FileStamp kReadStamp = {1'200'000'000, 777};
constexpr testing::FileStamp kReplacementStamp = {1'250'000'001, 999};

// The file a change leaves in the target's place.
std::string Replacement(Change change, const std::string& original, const std::set<size_t>& places) {
  std::string bytes = original;
  if (change == Change::DifferentFile)
    for (size_t place : places) bytes[place] = static_cast<char>(bytes[place] ^ 0x01);
  return bytes;
}

void Replace(Change change, const std::string& path, const std::string& bytes) {
  if (change == Change::None) return;
  if (change == Change::DifferentFile) {
    WriteFileBytes(path, bytes);
  } else {
    testing::CopyFile(path, path + ".copy");
    testing::RenameFile(path + ".copy", path);
  }
  testing::SetStamp(path, kReplacementStamp.seconds, kReplacementStamp.nanoseconds);
}

size_t FlagAt(int32_t marker, int flag) {
  return static_cast<size_t>(marker) + std::strlen(layout::kFlagMarkers[flag]);
}

std::set<size_t> WrittenPlaces(Writes writes, const sample::SampleLayout& where) {
  switch (writes) {
    case Writes::NoviceFlag: return {FlagAt(where.noviceMarker, layout::kNovice)};
    case Writes::VideoFlag: return {FlagAt(where.videoMarker, layout::kVideo)};
    case Writes::SortDirFlag: return {FlagAt(where.sortDirMarker, layout::kSortDir)};
    case Writes::MouseFlag: return {FlagAt(where.mouseMarker, layout::kMouse)};
    case Writes::Block: break;
  }
  std::set<size_t> places;
  for (int i = 1; i <= kFieldCount; ++i)
    for (int b = 0; b < layout::kFields[i].length; ++b)
      places.insert(static_cast<size_t>(where.blockPosition + layout::kFields[i].valueAt + b));
  return places;
}

// What failing a call leads to.
enum class Outcome {
  Reported,  // a runtime error with the number given, at one of the services given
  Silent,    // the stamp: the run ends as the clean one, the file keeps the write's time
  LookUp,    // the look-up finds nothing, or finds the file all the same
  Unseen,    // the run ends as the clean one did
};

struct Expectation {
  Outcome outcome;
  int number = 0;
  std::set<unsigned> services;  // where it may be reported
};

// A short transfer is planned as error 0.
constexpr int kShort = 0;

// The errors a call of this kind can meet, each with what it leads to. The
// open of the target is always the look-up's (TryOpen opens the file, and
// the open that follows takes its descriptor): failing, with the fstat that
// checks it, it makes the look-up find nothing. An fstat after a write is
// the stamp's. A transfer turned away with EAGAIN goes on once O_NONBLOCK
// is cleared, so fcntl is never in a clean run.
std::vector<std::pair<int, Expectation>> ErrorsFor(const std::vector<HostCallRecord>& log, size_t i) {
  const Expectation unseen{Outcome::Unseen, 0, {}};
  const Expectation lookUp{Outcome::LookUp, 0, {}};
  const Expectation silent{Outcome::Silent, 0, {}};
  const std::set<unsigned> transfer = {3, 4, 8}, close = {8}, lookUpService = {11};
  switch (log[i].call) {
    case HostCall::Open:
      // EAGAIN: a lease held elsewhere; opened again, waiting for it. The
      // process's own limits say nothing of the file: they are reported.
      return {{EINTR, unseen}, {EAGAIN, unseen},  {EACCES, lookUp},
              {EROFS, lookUp}, {EIO, lookUp},     {EMFILE, {Outcome::Reported, 4, lookUpService}},
              {ENFILE, {Outcome::Reported, 4, lookUpService}}};
    case HostCall::Lock:
      // EAGAIN: another program holds the file a moment; ENOLCK: a file
      // system without locks, where the run goes on as it always has.
      return {{EINTR, unseen}, {EAGAIN, unseen}, {ENOLCK, unseen}};
    case HostCall::Fdatasync:
      return {{EINTR, unseen}, {EIO, {Outcome::Reported, 160, close}}, {ENOSPC, {Outcome::Reported, 101, close}}};
    case HostCall::Fstat:
      if (i > 0 && log[i - 1].call == HostCall::Open) return {{EINTR, unseen}, {EIO, lookUp}};
      return {{EINTR, unseen}, {EIO, silent}};
    case HostCall::Pread:
      return {{EINTR, unseen}, {EAGAIN, unseen}, {kShort, unseen}, {EIO, {Outcome::Reported, 161, transfer}}};
    case HostCall::Pwrite:
      return {{EINTR, unseen},
              {EAGAIN, unseen},
              {kShort, unseen},
              {EIO, {Outcome::Reported, 160, transfer}},
              {ENOSPC, {Outcome::Reported, 101, transfer}},
              {EDQUOT, {Outcome::Reported, 101, transfer}},
              {EROFS, {Outcome::Reported, 150, transfer}}};
    case HostCall::Futimens:
      return {{EINTR, unseen}, {EIO, silent}, {EROFS, silent}};
    case HostCall::Close:
      return {{EINTR, unseen},
              {EIO, {Outcome::Reported, 162, close}},
              {ENOSPC, {Outcome::Reported, 101, close}},
              {EDQUOT, {Outcome::Reported, 101, close}}};
    case HostCall::Stat:
    case HostCall::OpenDirectory:
    case HostCall::ReadDirectory:
      return {{EINTR, unseen}, {EIO, lookUp}, {EACCES, lookUp}};
    case HostCall::CloseDirectory:
      return {{EINTR, unseen}, {EIO, unseen}};  // the directory was read: nothing hangs on it
    case HostCall::Fcntl:
    case HostCall::Any:
      break;
  }
  return {};
}

std::string ErrorName(int error) { return error == kShort ? "a short transfer" : strerrorname_np(error); }

// The bytes the host took in a run: each write's offset and how much of it
// went into the file.
std::vector<std::pair<int64_t, int64_t>> Taken(const std::vector<HostCallRecord>& log) {
  std::vector<std::pair<int64_t, int64_t>> taken;
  for (const HostCallRecord& call : log)
    if (call.call == HostCall::Pwrite && call.result > 0) taken.emplace_back(call.at, call.result);
  return taken;
}

// Runs every scenario on the real file system (a scratch directory) or in
// memory.
enum class Files { Real, Memory };

struct Case {
  Scenario scenario;
  Files files;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.scenario.name << (c.files == Files::Real ? " on disk" : " in memory");
}

class FaultTable : public ::testing::TestWithParam<Case> {};

TEST_P(FaultTable, EveryHostCallFailedInTurnHolds) {
  const Scenario& scenario = GetParam().scenario;
  std::optional<testing::ScratchDir> dir;
  std::optional<testing::MemoryFiles> memory;
  if (GetParam().files == Files::Real) {
    dir.emplace();
  } else {
    memory.emplace();
    testing::MakeDirectories("/run");
  }
  const std::string directory = dir ? dir->path() : "/run";
  const std::string path = directory + "/ZUMO.EXE";  // the default name in another case
  sample::SampleLayout sampleLayout;
  const std::string read = sample::SampleTargetBytes(&sampleLayout);
  const std::set<size_t> places = WrittenPlaces(scenario.writes, sampleLayout);
  // What the target holds when the write comes.
  const std::string original = Replacement(scenario.change, read, places);
  const bool writes = scenario.change != Change::DifferentFile;
  RunOptions options;
  options.directory = directory;
  options.environment = {"PATH="};
  bool replaced = false;  // the run came as far as the question
  options.onKey = [&](size_t n) {
    if (n != scenario.question) return;
    Replace(scenario.change, path, original);
    replaced = true;
  };
  auto run = [&](std::vector<HostFault> faults) {
    replaced = false;
    WriteFileBytes(path, read);
    testing::SetStamp(path, kReadStamp.seconds, kReadStamp.nanoseconds);
    options.faults = std::move(faults);
    return RunProgram(scenario.args, scenario.keys, options);
  };

  const RunResult clean = run({});
  ASSERT_EQ(clean.exitCode, writes ? 0 : kExitWriteLost) << clean.screen;
  const std::vector<HostCallRecord> cleanLog = testing::HostCallLog();
  const std::string written = ReadFileBytes(path);
  const testing::FileStamp cleanStamp = testing::StampOf(path);
  // A write gives the file the stamp it was read with, whatever file it is.
  ASSERT_EQ(cleanStamp, writes ? kReadStamp : kReplacementStamp);
  ASSERT_EQ(written.size(), original.size());
  for (size_t i = 0; i < original.size(); ++i)
    ASSERT_TRUE(written[i] == original[i] || places.count(i)) << "the clean run wrote at " << i;
  if (writes) {
    ASSERT_NE(written, original) << "the clean run wrote nothing";
  } else {
    ASSERT_EQ(written, original) << "the clean run wrote into a file that does not hold what was read";
    ASSERT_NE(clean.screen.find(" changed since it was read... nothing written."), std::string::npos)
        << clean.screen;
  }
  // The places the clean run's writes covered.
  std::vector<bool> cleanCovered(original.size(), false);
  for (const auto& [at, length] : Taken(cleanLog))
    for (int64_t k = at; k < at + length; ++k) cleanCovered[static_cast<size_t>(k)] = true;

  int runs = 0;
  for (size_t i = 0; i < cleanLog.size(); ++i) {
    for (const auto& [error, expected] : ErrorsFor(cleanLog, i)) {
      const RunResult faulted = run({{static_cast<uint32_t>(i + 1), error}});
      ++runs;
      const std::vector<HostCallRecord> log = testing::HostCallLog();
      const std::string where = std::string(scenario.name) + ": call " + std::to_string(i + 1) + ", " +
                                testing::HostCallName(cleanLog[i].call) + ", failed with " + ErrorName(error);
      const std::string after = ReadFileBytes(path);
      ASSERT_EQ(after.size(), original.size()) << where;
      if (memory) {
        EXPECT_EQ(memory->OpenDescriptors(), 0) << where;  // nothing left open
      }
      // The file holds exactly the bytes the host took before the fault,
      // each as the clean run wrote it, and nothing else changed.
      std::string expectedBytes = replaced ? original : read;
      for (const auto& [at, length] : Taken(log))
        for (int64_t k = at; k < at + length; ++k) {
          ASSERT_TRUE(cleanCovered[static_cast<size_t>(k)]) << where << ": a write at " << k;
          expectedBytes[static_cast<size_t>(k)] = written[static_cast<size_t>(k)];
        }
      EXPECT_TRUE(after == expectedBytes) << where;

      const bool reported = faulted.screen.find("Runtime error") != std::string::npos;
      switch (expected.outcome) {
        case Outcome::Reported: {
          char line[32];
          std::snprintf(line, sizeof line, "Runtime error %03d at ", expected.number);
          const size_t at = faulted.screen.find(line);
          ASSERT_NE(at, std::string::npos) << where << "\n" << faulted.screen;
          const unsigned service = static_cast<unsigned>(std::stoul(faulted.screen.substr(at + 21, 4), nullptr, 16));
          EXPECT_TRUE(expected.services.count(service)) << where << "\n" << faulted.screen;
          EXPECT_EQ(faulted.exitCode, expected.number) << where;
          break;
        }
        case Outcome::Silent:
          EXPECT_FALSE(reported) << where << "\n" << faulted.screen;
          EXPECT_EQ(faulted.exitCode, 0) << where;
          EXPECT_EQ(after, written) << where;
          EXPECT_NE(testing::StampOf(path), cleanStamp) << where;  // the time of the write
          break;
        case Outcome::LookUp: {
          EXPECT_FALSE(reported) << where << "\n" << faulted.screen;
          // Found all the same (another way), or not found: in a read the
          // prompt for the name comes, in a write nothing is written and
          // the run ends saying so.
          const bool asClean = faulted.exitCode == clean.exitCode && faulted.transcript == clean.transcript &&
                               after == written;
          const bool prompted = faulted.transcript.find("not found...") != std::string::npos;
          const bool writeSkipped = faulted.exitCode == kExitWriteLost && after == expectedBytes &&
                                    faulted.screen.find(" not found... nothing written.") != std::string::npos;
          EXPECT_TRUE(asClean || prompted || writeSkipped) << where << "\n" << faulted.transcript;
          break;
        }
        case Outcome::Unseen:
          EXPECT_EQ(faulted.exitCode, clean.exitCode) << where;
          EXPECT_EQ(faulted.transcript, clean.transcript) << where;
          EXPECT_EQ(after, written) << where;
          EXPECT_EQ(testing::StampOf(path), cleanStamp) << where;
          break;
      }
    }
  }
  std::printf("[ %s ] %zu host calls, %d faulted runs\n", scenario.name, cleanLog.size(), runs);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Files files : {Files::Real, Files::Memory})
    for (const Scenario& scenario : kScenarios) cases.push_back({scenario, files});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultTable, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           std::string n = p.param.scenario.name;
                           n += p.param.files == Files::Real ? " on disk" : " in memory";
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// The in-memory file system answers the services as the real one does: a
// clean run makes the same host calls, in the same order, with the same
// results, on either.
TEST(FaultTable, TheSameCallsOnDiskAndInMemory) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    std::vector<std::vector<HostCallRecord>> logs;
    for (const Files files : {Files::Real, Files::Memory}) {
      std::optional<testing::ScratchDir> dir;
      std::optional<testing::MemoryFiles> memory;
      if (files == Files::Real) dir.emplace(); else memory.emplace();
      const std::string directory = dir ? dir->path() : "/";
      WriteFileBytes(directory + "/ZUMO.EXE", sample::SampleTargetBytes());
      RunOptions options;
      options.directory = directory;
      options.environment = {"PATH="};
      ASSERT_EQ(RunProgram(scenario.args, scenario.keys, options).exitCode, 0);
      logs.push_back(testing::HostCallLog());
    }
    ASSERT_EQ(logs[0].size(), logs[1].size());
    for (size_t i = 0; i < logs[0].size(); ++i) {
      const HostCallRecord& disk = logs[0][i];
      const HostCallRecord& memory = logs[1][i];
      SCOPED_TRACE(std::to_string(i + 1) + ": " + testing::HostCallName(disk.call));
      EXPECT_EQ(disk.call, memory.call);
      EXPECT_EQ(disk.at, memory.at);
      EXPECT_EQ(disk.size, memory.size);
      EXPECT_EQ(disk.error, memory.error);
      // Descriptors and the lengths of directory reads differ by nature.
      if (disk.call != HostCall::Open && disk.call != HostCall::OpenDirectory &&
          disk.call != HostCall::ReadDirectory) {
        EXPECT_EQ(disk.result, memory.result);
      }
    }
  }
}

}  // namespace
}  // namespace vantor
