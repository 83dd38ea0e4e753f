// Every file-service call of each end-to-end scenario, failed in turn: the
// run must report it as a runtime error with its number as the exit code
// (or, for the date and time, not at all), keep every byte written before
// the fault, and change nothing but the values.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "run_harness.h"
#include "screen_checks.h"
#include "reference_layout.h"
#include "sample_target.h"

namespace vantor {
namespace {

using testing::ReadFileBytes;
using testing::RunOptions;
using testing::RunProgram;
using testing::RunResult;
using testing::ScratchDir;
using testing::WriteFileBytes;

// One end-to-end run: the arguments and the keystrokes fed to it. The test runs it once clean,
// then once more for each service call that the clean run made.
struct Scenario {
  const char* name;
  std::vector<std::string> args;
  std::string keys;
  // Holds a number of the Writes enum, which is declared further down and cast back in the test.
  // Reordering those enumerators would silently pair scenarios with the wrong positions.
  int writes;  // which positions the run writes (see WriteOrder)
};


const Scenario kScenarios[] = {
    {"novice yes", {"/NOVICE"}, "y\x1b", 1},
    {"video yes", {"/EGA"}, "y\x1b", 2},
    {"sort direction yes", {"/I"}, "y\x1b", 3},
    {"mouse yes", {"/MOUSE"}, "y\x1b", 4},
    {"typical run with a write", {}, "\r" + testing::Times(7, testing::kDown) + "\ry", 0},
};

// The error each service is failed with.
struct ServiceFault {
  DosService service;
  // Also the exit code and the number on screen that a reported fault must give; where reported is
  // false the test expects exit code 0 instead.
  int error;
  bool reported;  // ends the run with a runtime error
};
const ServiceFault kServiceFaults[] = {
    {DosService::OpenTargetFile, 5, true}, {DosService::SeekFile, 152, true},
    {DosService::ReadByte, 100, true},     {DosService::WriteByte, 101, true},
    {DosService::FileSizeOf, 150, true},   {DosService::FilePosition, 151, true},
    {DosService::AtEndOfFile, 153, true},  {DosService::CloseFile, 154, true},
    {DosService::GetFileTime, 0, false},   {DosService::SetFileTime, 0, false},
};

// The table is indexed by the enumerator's value, so it must keep the order of DosService, with an
// empty entry for 0. A new service needs its name added here.
const char* ServiceName(DosService s) {
  static const char* const kNames[] = {"",          "OpenTargetFile", "SeekFile",    "ReadByte",
                                       "WriteByte", "FileSizeOf",     "FilePosition", "AtEndOfFile",
                                       "CloseFile", "GetFileTime",    "SetFileTime", "TryOpen"};
  return kNames[static_cast<int>(s)];
}

// The file positions a clean run writes, in the order it writes them: the
// eight values of the defaults block in field order, or one flag byte.
enum class Writes { Block, NoviceFlag, VideoFlag, SortDirFlag, MouseFlag };

// The flag byte comes directly after the marker's text: a marker of 4 characters at offset 100 has
// its flag at 104.
size_t FlagAt(int32_t marker, int flag) {
  return static_cast<size_t>(marker) + std::strlen(layout::kFlagMarkers[flag]);
}

std::vector<size_t> WriteOrder(Writes writes, const sample::SampleLayout& where) {
  switch (writes) {
    case Writes::NoviceFlag: return {FlagAt(where.noviceMarker, layout::kNovice)};
    case Writes::VideoFlag: return {FlagAt(where.videoMarker, layout::kVideo)};
    case Writes::SortDirFlag: return {FlagAt(where.sortDirMarker, layout::kSortDir)};
    case Writes::MouseFlag: return {FlagAt(where.mouseMarker, layout::kMouse)};
    // Leaves the switch to build the longer list below.
    case Writes::Block: break;
  }
  std::vector<size_t> order;
  // Fields count from 1, and each byte gets its own entry because the file is written a byte at a
  // time. A field with valueAt 37 and length 2 adds blockPosition + 37, then + 38.
  for (int i = 1; i <= kFieldCount; ++i)
    for (int b = 0; b < layout::kFields[i].length; ++b)
      order.push_back(static_cast<size_t>(where.blockPosition + layout::kFields[i].valueAt + b));
  return order;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Scenario; failures then show the name rather than raw bytes.
void PrintTo(const Scenario& c, std::ostream* os) { *os << c.name; }

class FaultTable : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultTable, EveryCallFailedInTurnHolds) {
  const Scenario& scenario = GetParam();
  ScratchDir dir;
  const std::string path = dir / "ZUMO.EXE";
  sample::SampleLayout sampleWhere;
  const std::string original = sample::SampleTargetBytes(&sampleWhere);
  RunOptions options;
  options.directory = dir.path();
  options.environment = {"PATH="};

  WriteFileBytes(path, original);
  RunResult clean = RunProgram(scenario.args, scenario.keys, options);
  ASSERT_EQ(clean.exitCode, 0) << clean.screen;
  std::map<DosService, uint32_t> calls;
  // Saved before any faulted run, because CallCount is read again after each of those for that
  // run's own writes.
  for (const ServiceFault& f : kServiceFaults) calls[f.service] = CallCount(f.service);
  const uint32_t cleanWrites = CallCount(DosService::WriteByte);
  const std::string written = ReadFileBytes(path);
  // If the clean run changed nothing, the byte comparisons below could not tell a kept write from
  // a lost one.
  ASSERT_NE(written, original) << "the clean run wrote nothing";
  ASSERT_GT(cleanWrites, 0u);

  const std::vector<size_t> order = WriteOrder(static_cast<Writes>(scenario.writes), sampleWhere);
  // The k-th WriteByte call is taken to fill order[k], which holds only if there is one position
  // per call.
  ASSERT_EQ(order.size(), cleanWrites);

  int runs = 0;
  for (const ServiceFault& f : kServiceFaults) {
    for (uint32_t n = 1; n <= calls[f.service]; ++n) {
      // The run before may have changed the target, so each fault starts from the original bytes.
      WriteFileBytes(path, original);
      options.fault = FaultPlan{f.service, n, f.error};
      RunResult faulted = RunProgram(scenario.args, scenario.keys, options);
      ++runs;
      const std::string where = std::string(scenario.name) + ": " + ServiceName(f.service) +
                                " call " + std::to_string(n) + " failed";
      const std::string after = ReadFileBytes(path);
      ASSERT_EQ(after.size(), original.size()) << where;
      if (f.reported) {
        char expected[32];
        // The service's value is printed as the segment: ReadByte, value 3, failing with 100 gives
        // "Runtime error 100 at 0003:".
        std::snprintf(expected, sizeof expected, "Runtime error %03d at %04X:", f.error,
                      static_cast<unsigned>(f.service));
        EXPECT_EQ(faulted.exitCode, f.error) << where << "\n" << faulted.screen;
        EXPECT_NE(faulted.screen.find(expected), std::string::npos) << where << "\n" << faulted.screen;
      } else {
        EXPECT_EQ(faulted.exitCode, 0) << where << "\n" << faulted.screen;
        EXPECT_EQ(faulted.screen.find("Runtime error"), std::string::npos) << where;
      }
      // The file holds exactly the writes that completed before the fault,
      // and nothing else changed.
      uint32_t completed = f.service == DosService::WriteByte ? n - 1 : CallCount(DosService::WriteByte);
      // Rebuilds the file from the original by replaying the completed writes with the clean run's
      // bytes. If WriteByte call 3 fails, order[0] and order[1] take their new values and all else
      // stays original.
      std::string expected = original;
      for (uint32_t k = 0; k < completed && k < order.size(); ++k) expected[order[k]] = written[order[k]];
      // Compared as a bool so that a failure does not dump two whole binaries into the log.
      EXPECT_EQ(after == expected, true) << where << ": " << completed << " writes completed";
    }
  }
  std::string perService;
  for (const ServiceFault& f : kServiceFaults)
    perService += std::string(" ") + ServiceName(f.service) + "=" + std::to_string(calls[f.service]);
  std::printf("[ %s ] %d faulted runs:%s\n", scenario.name, runs, perService.c_str());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultTable, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& p) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs unique names: "novice yes" becomes "novice_yes". The cast to
                           // unsigned char matters because isalnum is undefined for negative
                           // values.
                           std::string n = p.param.name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
}  // namespace vantor
