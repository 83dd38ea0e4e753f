// Looking up the target program file: under its own name, in the installer's
// own directory, then along PATH; and the prompt for another name.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/files.h"
#include "platform/pc/short_string.h"

namespace vantor {

// The look-up; `access` is the open a file must allow to count as there
// (a run's every look-up asks for reading and writing).
bool LocateFile(const FileName& name, FileName& found, FileAccess access = FileAccess::ReadWrite);
bool FileExists(const FileName& name, FileAccess access = FileAccess::ReadWrite);
void PromptForTargetName();  // replaces TargetFileName or ends the run (exit 0)

FileName DirectoryPart(const FileName& path);
FileName WithTrailingBackslash(const FileName& text);
// Offset of the first match wholly within the first `length` bytes; -1 if none.
int16_t FindBytes(const uint8_t* buffer, int32_t length, const uint8_t* pattern,
                  int32_t patternLength);

}  // namespace vantor
