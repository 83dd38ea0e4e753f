#include "run_harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "driver/run.h"
#include "state/state.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos.h"

namespace vantor::testing {

namespace {

std::unique_ptr<BatchHost> currentHost;

void ThrowOnTerminate(int code) { throw RunEnded{code}; }

class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& dir) {
    if (dir.empty()) return;
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() {
    if (!saved_.empty()) std::filesystem::current_path(saved_);
  }

 private:
  std::filesystem::path saved_;
};

}  // namespace

ScratchDir::ScratchDir() {
  char name[] = "/tmp/vantor-test.XXXXXX";
  if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Give back write bits so that read-only test files and directories go too.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

BatchHost& FreshConsole(std::string_view keys, bool monochrome) {
  currentHost = std::make_unique<BatchHost>(BatchHost::FromKeys(keys, monochrome));
  InstallConsoleHost(currentHost.get());
  ResetConsole(monochrome ? Adapter::Monochrome : Adapter::Colour);
  SetTerminateHandler(ThrowOnTerminate);
  DisarmFaults();
  StartRun();
  return *currentHost;
}

RunResult RunProgram(const std::vector<std::string>& args, std::string_view keys,
                     const RunOptions& options) {
  std::vector<const char*> argv{"vantor"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::vector<const char*> envp;
  for (const std::string& e : options.environment) envp.push_back(e.c_str());
  envp.push_back(nullptr);

  WorkingDirectory cwd(options.directory);
  BatchHost& host = FreshConsole(keys, options.monochrome);
  InitDosServices(static_cast<int>(args.size() + 1), argv.data(), envp.data(),
                  options.ownPath.c_str());
  if (options.fault.failAt > 0) ArmFault(options.fault);
  RunResult result;
  result.exitCode = CatchEnd([] { RunSequence(); });
  result.screen = ScreenAsText();
  host.Finish(result.exitCode);  // the harness's own end takes the place of Terminate's
  result.transcript = host.transcript();
  result.tones = host.tones();
  result.delayed = host.delayedMilliseconds();
  return result;
}

int RunPiece(void (*piece)(), std::string_view keys, BatchHost** hostOut, bool monochrome) {
  BatchHost& host = FreshConsole(keys, monochrome);
  if (hostOut) *hostOut = &host;
  return CatchEnd(piece);
}

std::string RowText(int row) {
  std::string line;
  for (int column = 1; column <= kScreenColumns; ++column) {
    char utf8[3];
    line.append(utf8, static_cast<size_t>(EncodeUtf8(CellChar(column, row), utf8)));
  }
  return line;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string RowBytes(int row, int first, int last) {
  std::string bytes;
  for (int column = first; column <= last; ++column)
    bytes.push_back(static_cast<char>(CellChar(column, row)));
  return bytes;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vantor::testing
