#include "platform/dos/names.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <ctime>
#include <iterator>
#include <vector>

#include "platform/dos/runtime_error.h"
#include "platform/dos/errors.h"
#include "platform/dos/host_calls.h"
#include "platform/pc/ascii.h"

namespace vantor {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::string& directory, std::string_view part) {
  std::string out = directory;
  if (!out.empty() && out.back() != '/') out += '/';
  out.append(part);
  return out;
}

// Unread: the directory could not be read through, so the name is missing
// for this look-up only. Exhausted: the process has no descriptor or memory
// left to read it with (errno says which).
enum class ScanResult { Found, Missing, Unread, NotDirectory, Exhausted };

// stat through the host's table; 0 or the errno value.
int StatOf(const std::string& path, struct stat& status) {
  const HostCallTable& host = HostCalls();
  return RetryInterrupted([&] { return host.stat(path.c_str(), &status); }) == 0 ? 0 : errno;
}

// Looks through `directory` for the entry named `part` without regard to
// case: the exact spelling if it is there, else the first match in byte order.
ScanResult ScanDirectory(const std::string& directory, std::string_view part, std::string& match) {
  const HostCallTable& host = HostCalls();
  const char* path = directory.empty() ? "." : directory.c_str();
  const int fd = RetryInterrupted([&] { return host.open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) {
    if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) return ScanResult::Exhausted;
    return errno == ENOTDIR ? ScanResult::NotDirectory : ScanResult::Unread;
  }
  alignas(dirent64) static char entries[32768];
  bool found = false;
  bool exact = false;
  bool unread = false;
  while (!exact) {
    const ssize_t n = RetryInterrupted([&] { return host.getdents64(fd, entries, sizeof entries); });
    unread = n < 0;  // a directory that cannot be read further
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      std::string_view name(entry->d_name);
      if (name == "." || name == ".." || !SameNameIgnoringCase(name, part)) continue;
      if (name == part) {
        match.assign(name);
        found = exact = true;
        break;
      }
      if (!found || name < std::string_view(match)) match.assign(name);
      found = true;
    }
  }
  host.close(fd);
  if (found) return ScanResult::Found;
  return unread ? ScanResult::Unread : ScanResult::Missing;
}

// What recent scans found. Every operation on the target looks its name up
// again, and the file-name prompt looks a name up in every place each time
// it comes back, so a run would read the same directories many times. A
// match is used again only while its directory is unchanged (same identity,
// modification and change times) and the entry is still there. That a name
// is missing is kept only for a directory whose times had settled when it
// was read, kSettledSeconds before it: an entry made since moves them on
// (file systems keep them in steps of up to 2 seconds), so a file that
// appears is always found.
struct ScanMemo {
  bool used = false;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified = {};
  timespec changed = {};
  std::string part;
  bool found = false;
  std::string match;
};
ScanMemo scanMemos[16];
int nextScanMemo = 0;
constexpr time_t kSettledSeconds = 3;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Settled(const struct stat& directory, const timespec& now) {
  return directory.st_mtim.tv_sec + kSettledSeconds <= now.tv_sec &&
         directory.st_ctim.tv_sec + kSettledSeconds <= now.tv_sec;
}

// The entry of `directory` that `part` names without regard to case. A match
// kept from an earlier scan is looked at with a stat of it, which `known`
// then says and `entry` holds, so that the caller need not stat it again.
ScanResult FindIgnoringCase(const std::string& directory, std::string_view part, std::string& match,
                            struct stat& entry, bool& known) {
  known = false;
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);  // before the directory's times are read
  struct stat status = {};
  if (const int error = StatOf(directory.empty() ? "." : directory, status))
    return error == ENOTDIR ? ScanResult::NotDirectory : ScanResult::Missing;
  if (!S_ISDIR(status.st_mode)) return ScanResult::NotDirectory;
  for (const ScanMemo& memo : scanMemos) {
    if (!memo.used || memo.device != status.st_dev || memo.inode != status.st_ino ||
        !SameTime(memo.modified, status.st_mtim) || !SameTime(memo.changed, status.st_ctim) ||
        memo.part != part)
      continue;
    if (!memo.found) return ScanResult::Missing;
    if (StatOf(Join(directory, memo.match), entry) == 0) {
      match = memo.match;
      known = true;
      return ScanResult::Found;
    }
  }
  const ScanResult result = ScanDirectory(directory, part, match);
  if (result == ScanResult::Exhausted) return result;
  const bool found = result == ScanResult::Found;
  if (found || (result == ScanResult::Missing && Settled(status, now))) {
    ScanMemo& memo = scanMemos[nextScanMemo];
    nextScanMemo = (nextScanMemo + 1) % static_cast<int>(std::size(scanMemos));
    memo = ScanMemo{true, status.st_dev, status.st_ino, status.st_mtim, status.st_ctim,
                    std::string(part), found, found ? match : std::string()};
  }
  return result;
}

int StatError(int hostError) { return DosErrorOf(hostError, HostAccess::Open); }

}  // namespace

namespace {

// The part of a DOS name that counts: up to a NUL, at most kDosNameLimit
// characters, without the blanks that end it.
std::string_view CountedPart(std::string_view dosName) {
  std::string_view name = dosName.substr(0, dosName.find('\0'));
  if (name.size() > kDosNameLimit) name = name.substr(0, kDosNameLimit);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// Appends the name with "\" as "/".
void AppendWithSlashes(std::string& out, std::string_view name) {
  for (char c : name) out += c == '\\' ? '/' : c;
}

}  // namespace

std::string HostPathOf(std::string_view dosName) {
  std::string_view name = CountedPart(dosName);
  std::string out;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
    name.remove_prefix(2);
    if (!name.empty() && IsSeparator(name[0])) {
      out = "/";
      name.remove_prefix(1);
    } else if (name.empty()) {
      return ".";  // the current directory of the drive
    }
  }
  AppendWithSlashes(out, name);
  return out;
}

std::string HostTailOf(std::string_view dosName) {
  std::string out;
  AppendWithSlashes(out, CountedPart(dosName));
  return out;
}

void ForgetDirectoryMatches() {
  for (ScanMemo& memo : scanMemos) memo = ScanMemo{};
  nextScanMemo = 0;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) { return SameIgnoringAsciiCase(a, b); }

namespace {

// The parts of a path between its slashes.
std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  for (size_t at = 0; at < path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// A walk along a path's parts, each matched as DOS matches names.
struct Walk {
  std::string current;       // the path found so far
  bool substituted = false;  // a part was replaced by its match in another case
  bool statusKnown = false;  // the stat of `current` is known
};

// Takes one more part into the walk: under its exact name where that is
// there, else its match in another case. 0 or a DOS error number.
int WalkPart(Walk& walk, std::string_view part, bool last, struct stat& status) {
  std::string candidate = Join(walk.current, part);
  walk.statusKnown = false;
  if (part == "." || part == "..") {
    walk.current = candidate;
    return 0;
  }
  // Every earlier part is a directory under its exact name, so the failed
  // stat of the whole path already says that the last part is missing.
  const bool knownMissing = last && !walk.substituted;
  if (!knownMissing) {
    const int error = StatOf(candidate, status);
    if (error == 0) {
      if (!last && !S_ISDIR(status.st_mode)) return kErrorPathNotFound;
      walk.current = candidate;
      walk.statusKnown = true;
      return 0;
    }
    if (error == ENOTDIR) return kErrorPathNotFound;
    if (error != ENOENT) return StatError(error);
  }
  std::string match;
  bool matchKnown = false;
  switch (FindIgnoringCase(walk.current, part, match, status, matchKnown)) {
    case ScanResult::NotDirectory:
      return kErrorPathNotFound;
    case ScanResult::Exhausted:
      return StatError(errno);
    case ScanResult::Missing:
    case ScanResult::Unread:
      return last ? kErrorFileNotFound : kErrorPathNotFound;
    case ScanResult::Found:
      break;
  }
  walk.current = Join(walk.current, match);
  walk.substituted = true;
  walk.statusKnown = matchKnown && last;
  return 0;
}

// The end of the walk: the stat of the path found, where the walk has not
// learnt it. 0 or a DOS error number.
int FinishWalk(Walk& walk, bool trailingSlash, struct stat& status) {
  if (trailingSlash) walk.current += '/';
  if (walk.statusKnown) return 0;
  const int error = StatOf(walk.current, status);
  if (error == 0) return 0;
  if (error == ENOENT) return trailingSlash ? kErrorPathNotFound : kErrorFileNotFound;
  return error == ENOTDIR ? kErrorPathNotFound : StatError(error);
}

}  // namespace

int ResolveHostPath(const std::string& path, std::string& resolved, struct stat& status) {
  if (path.empty()) return kErrorFileNotFound;
  const int wholeError = StatOf(path, status);
  if (wholeError == 0) {
    resolved = path;
    return 0;
  }
  if (wholeError != ENOENT && wholeError != ENOTDIR) return StatError(wholeError);

  // Some part is missing under its exact name: walk the parts.
  const std::vector<std::string_view> parts = PathParts(path);
  const bool trailingSlash = path.back() == '/';
  Walk walk{path.front() == '/' ? "/" : ""};
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size() && !trailingSlash;
    if (const int error = WalkPart(walk, parts[i], last, status)) return error;
  }
  if (const int error = FinishWalk(walk, trailingSlash, status)) return error;
  resolved = walk.current;
  return 0;
}

}  // namespace vantor
