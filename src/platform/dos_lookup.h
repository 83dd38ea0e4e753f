// Which file a DOS name opens: the name resolved on the host (dos_names.h)
// to a regular file with its owner's write bit; the test a look-up (TryOpen)
// makes of it; and the memory of the file found last, so that the open that
// follows a look-up need not resolve the name again.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/dos.h"

namespace vantor {

// A file a name resolved to: its host path and its identity then.
struct FoundFile {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};

// Resolves `name` to a regular file with the owner's write bit (the DOS
// read-only attribute is its absence; root included). 0 or a DOS error
// number; `size` is its size then. For FileAccess::ReadOnly any regular
// file will do.
int ResolveTarget(const FileName& name, FoundFile& found, int64_t* size = nullptr,
                  FileAccess access = FileAccess::ReadWrite);
// The same for a Linux path taken as it stands: one stat, no name rules.
int ResolveHostFile(const char* path, FoundFile& found, int64_t* size, FileAccess access);

// The look-up's test: whether `name` is a file that would open with this
// access. Its answer is remembered for TakeLookUp. Any failure is false.
bool LookUpTarget(const FileName& name, FoundFile& found, int64_t& size,
                  FileAccess access = FileAccess::ReadWrite);
bool LookUpHostFile(const char* path, FoundFile& found, int64_t& size, FileAccess access);

// The file the last look-up found under this very name (a DOS name, or a
// Linux path for the host-file forms), given once: true when there is one,
// and it is forgotten either way.
bool TakeLookUp(const FileName& name, FoundFile& found);
bool TakeHostLookUp(const char* path, FoundFile& found);

// Forgets the last look-up (an open, or a new run).
void ForgetLookUp();

}  // namespace vantor
