// DOS process services on the host: the command-line words, the environment
// block with the installer's own path and the DOS version.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/process.h"

namespace vantor {

namespace {

std::vector<std::string> words;
std::string ownDirectory;
std::vector<std::string> pathEntries;
uint8_t environmentBlock[kEnvironmentBlockSize];
size_t environmentUsed = 0;  // the bytes the last block built may have set
constexpr auto kStringsLimit = static_cast<size_t>(kEnvironmentStringsLimit);

// A Linux path in DOS form: "/" becomes "\".
std::string DosForm(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// PATH in DOS form: ";" between the entries and "\" in each.
std::string DosPathList(std::string_view value) {
  std::string out = DosForm(value);
  for (char& c : out)
    if (c == ':') c = ';';
  return out;
}

void BuildEnvironmentBlock(const char* const* envp, const char* ownPath) {
  // Only what the last build set is cleared: the rest is still zero, and
  // clearing all 64 KiB cost a fifth of the start's instructions and a page
  // fault for each of its pages.
  std::memset(environmentBlock, 0, environmentUsed);
  std::vector<std::string> strings;
  size_t used = 0;
  auto add = [&](std::string s) {
    if (s.empty() || used + s.size() + 1 > kStringsLimit) return false;
    used += s.size() + 1;
    strings.push_back(std::move(s));
    return true;
  };
  // PATH first, so that it is never the variable left out of a large environment.
  for (const char* const* e = envp; e && *e; ++e)
    if (std::strncmp(*e, "PATH=", 5) == 0) {
      std::string path = "PATH=" + DosPathList(*e + 5);
      if (path.size() + 1 > kStringsLimit) {
        // Keep the entries that fit, whole.
        size_t cut = path.rfind(';', kStringsLimit - 2);
        path.resize(cut == std::string::npos || cut < 5 ? 5 : cut);
      }
      add(path);
    }
  for (const char* const* e = envp; e && *e; ++e)
    if (std::strncmp(*e, "PATH=", 5) != 0 && std::strchr(*e, '=') != nullptr && **e != '=') add(*e);

  size_t at = 0;
  for (const std::string& s : strings) {
    std::memcpy(environmentBlock + at, s.data(), s.size());
    at += s.size() + 1;  // its NUL
  }
  if (strings.empty()) at = 1;  // an empty environment is a lone NUL, then the pair's second
  at += 1;                      // the NUL that ends the strings
  environmentBlock[at] = 1;     // the word DOS puts before the program's path: one string
  at += 2;
  std::string own = DosForm(ownPath ? ownPath : "");
  size_t room = kEnvironmentBlockSize - at - 1;
  const size_t ownLength = own.size() < room ? own.size() : room;
  std::memcpy(environmentBlock + at, own.data(), ownLength);
  environmentUsed = at + ownLength;
}

// The directory part of a Linux path: "/" for one in the root, empty for a
// name without one.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void TakePathEntries(const char* const* envp) {
  pathEntries.clear();
  for (const char* const* e = envp; e && *e; ++e) {
    if (std::strncmp(*e, "PATH=", 5) != 0) continue;
    const std::string_view value(*e + 5);
    size_t start = 0;
    for (size_t i = 0; i <= value.size(); ++i)
      if (i == value.size() || value[i] == ':' || value[i] == ';') {
        pathEntries.emplace_back(value.substr(start, i - start));
        start = i + 1;
      }
    return;  // the first PATH, as the block keeps it
  }
}

std::string OwnExecutablePath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

void InitDosServices(int argc, const char* const* argv, const char* const* envp,
                     const char* ownPath) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32) ++i;
    size_t start = i;
    while (i < line.size() && static_cast<unsigned char>(line[i]) > 32) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  std::string own = ownPath ? std::string(ownPath) : OwnExecutablePath();
  BuildEnvironmentBlock(envp, own.c_str());
  ownDirectory = DirectoryOf(own);
  TakePathEntries(envp);
}

std::string_view OwnDirectoryOnHost() { return ownDirectory; }
int HostPathEntryCount() { return static_cast<int>(pathEntries.size()); }
std::string_view HostPathEntry(int n) {
  return n >= 0 && n < HostPathEntryCount() ? std::string_view(pathEntries[static_cast<size_t>(n)]) : "";
}
ShortString<255> DosFormOf(std::string_view hostPath) { return ShortString<255>(DosForm(hostPath)); }

int ArgumentCount() { return static_cast<int>(words.size()); }

ShortString<255> Argument(int n) {
  if (n < 1 || n > ArgumentCount()) return ShortString<255>();
  return ShortString<255>(words[static_cast<size_t>(n - 1)]);
}

const uint8_t* EnvironmentBlock() { return environmentBlock; }
uint16_t DosVersion() { return 5 * 256 + 0; }

}  // namespace vantor
