// The file services for a Linux path taken as it stands (--file), and what
// a path or a DOS name stands for on Linux.
#pragma once

#include "platform/dos/files.h"

namespace vantor {

// OpenTargetFile and TryOpen for a Linux path taken as it stands (--file):
// no DOS name rules, so case, blanks, "\" and ":" are ordinary characters,
// and the path may be as long as Linux allows.
void OpenHostFile(DosFile& f, const char* path, FileAccess access);
bool TryOpenHostFile(DosFile& f, const char* path, FileAccess access);

// What stands at a Linux path (symbolic links followed), for the messages
// of a run given --file: nothing (the path or a directory of it is
// missing, or it is a loop of symbolic links), something other than a regular file, a regular file, or not
// known (the stat failed otherwise: the open will say why).
enum class PathKind : uint8_t { Missing, NotRegular, Regular, Unknown };
PathKind KindOfHostPath(const char* path);

// Whether a Linux path names the file of this identity (symbolic links
// followed), as a stat of it says; false when nothing is there.
bool SameFileAt(const char* path, const FileIdentity& identity);

// The Linux path a DOS name resolves to, as an open of it would resolve it
// in this run: the file a look-up of that name finds. False when it
// resolves to nothing.
bool HostPathOfName(const FileName& name, HostPath& path);

}  // namespace vantor
