// Looking up the target program file: under its own name, in the installer's
// own directory, then along PATH; and the prompt for another name.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace vantor {

using PathText = ShortString<255>;

bool LocateFile(const PathText& name, PathText& found);
bool FileExists(const PathText& name);
void PromptForTargetName();  // replaces TargetFileName or ends the run (exit 0)

PathText DirectoryPart(const PathText& path);
PathText WithTrailingBackslash(const PathText& text);
// Offset of the first match wholly within the first `length` bytes; -1 if none.
int16_t FindBytes(const uint8_t* buffer, int32_t length, const uint8_t* pattern,
                  int32_t patternLength);

}  // namespace vantor
