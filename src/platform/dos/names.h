// DOS file names on the Linux file system.
//
// A DOS name is turned into a host path in two steps. HostPathOf applies the
// rules that need no file system: the name ends at a NUL, only its first 79
// characters count, trailing blanks do not count, "\" separates directories
// like "/", and a drive prefix "X:" stands for the root when a separator
// follows it and for the current directory otherwise. ResolveHostPath then
// matches every name part without regard to case (ASCII letters only), as a
// DOS tree copied onto Linux holds ZUMO.EXE or zumo.exe for "Zumo.exe".
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

inline constexpr size_t kDosNameLimit = 79;

// The host path a DOS name stands for, before any case matching. Empty when
// nothing of the name is left.
std::string HostPathOf(std::string_view dosName);
// The same rules for a name that follows a directory: a drive prefix is
// only text there, as in DOS once a directory stands before it.
std::string HostTailOf(std::string_view dosName);

// True when a and b are equal with ASCII letters compared without regard to case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Finds the entry a host path names. Each part is tried under its exact name
// first; a part that does not exist is looked for in its directory without
// regard to case (the exact spelling preferred, else the first match in byte
// order, so that the choice is stable). "." and ".." keep their meaning.
// Success: 0, `resolved` holds the path found and `status` its stat (symbolic
// links followed). Failure: the DOS error number - 2 when the last part is
// missing, 3 when a directory part is missing or is not a directory, 5 for a
// symbolic link loop or a part that may not be searched. Every call on the
// host goes through its table (host_calls.h). A match found by reading a
// directory is used again, without reading it, while the directory is
// unchanged.
int ResolveHostPath(const std::string& path, std::string& resolved, struct stat& status);

// Forgets the matches found by reading directories (a new run).
void ForgetDirectoryMatches();

}  // namespace vantor
