// Looking up the target program file. The places are tried in a fixed order:
// the name itself, the installer's own start directory (DOS 3.0 and later,
// whose environment block carries the installer's path), then every PATH
// directory from left to right. The first place that holds a file the DOS
// services open for reading and writing wins: TryOpen asks by opening it,
// and keeps that descriptor for the open that follows the look-up; nothing
// is ever reported.
#include "target/locate.h"

#include "console/helpers.h"
#include "console/line_editor.h"
#include "state/colours.h"
#include "state/target_access.h"
#include "platform/pc/console.h"
#include "platform/dos/files.h"
#include "platform/dos/process.h"
#include "platform/pc/terminate.h"
#include "platform/pc/exit_status.h"

namespace vantor {

namespace {


constexpr uint8_t kNul[2] = {0, 0};
constexpr uint8_t kPathVariable[5] = {'P', 'A', 'T', 'H', '='};

// The file FileExists asks about. At most one file is open at a time, and
// the look-up never runs while an operation holds the target open.
DosFile probe;

// directory (may be empty) + name, ready for a look-up, cut to 255 characters.
FileName InDirectory(const FileName& directory, const FileName& name) {
  return Concat<255>(WithTrailingBackslash(directory), name);
}

}  // namespace

int16_t FindBytes(const uint8_t* buffer, int32_t length, const uint8_t* pattern,
                  int32_t patternLength) {
  if (patternLength <= 0 || length < patternLength) return -1;
  // Offsets are 16-bit: a match can start no later than 32767.
  int32_t lastStart = length - patternLength;
  if (lastStart > 32767) lastStart = 32767;
  for (int32_t at = 0; at <= lastStart; ++at) {
    int32_t k = 0;
    while (k < patternLength && buffer[at + k] == pattern[k]) ++k;
    if (k == patternLength) return static_cast<int16_t>(at);
  }
  return -1;
}

FileName DirectoryPart(const FileName& path) {
  int i = path.Length();
  while (i > 0 && path.At(i) != ':' && path.At(i) != '\\') --i;
  FileName result;
  if (i == 0) return result;
  if (i == 1) {
    result.Assign(path.View().substr(0, 1));
  } else if (path.At(i) == '\\' && path.At(i - 1) != ':') {
    result.Assign(path.View().substr(0, static_cast<size_t>(i - 1)));
  } else {
    result.Assign(path.View().substr(0, static_cast<size_t>(i)));
  }
  return result;
}

FileName WithTrailingBackslash(const FileName& text) {
  if (text.Empty()) return text;
  char last = text.At(text.Length());
  if (last == ':' || last == '\\') return text;
  return Concat<255>(text, "\\");
}

bool FileExists(const FileName& name, FileAccess access) {
  if (name.Empty()) return false;
  if (!TryOpen(probe, name, access)) return false;
  CloseFile(probe);
  return true;
}

namespace {

// A place the host knows in full (a directory however long, which the
// block or a DOS name might not hold): the name looked up there, and
// `found`, what the screens call it, its DOS form and the name.
bool FileExistsAt(std::string_view directory, const FileName& name, FileName& found, FileAccess access) {
  if (directory.empty()) return false;
  found = InDirectory(DosFormOf(directory), name);
  if (!TryOpenIn(probe, directory, name, found, access)) return false;
  CloseFile(probe);
  return true;
}

}  // namespace

bool LocateFile(const FileName& name, FileName& found, FileAccess access) {
  const FileName wanted = name;  // `found` may be `name` itself
  found = wanted;
  if (FileExists(found, access)) return true;

  const uint8_t* environment = EnvironmentBlock();
  int16_t stringsEnd = FindBytes(environment, kEnvironmentSearchLength, kNul, 2);
  if (stringsEnd < 0) return false;
  const int32_t z = stringsEnd;

  // The installer's own directory (DOS 3.0 and later, whose block carries
  // its path after the strings), as the host knows it, whatever its length.
  if (DosVersion() >= 768 && FileExistsAt(OwnDirectoryOnHost(), wanted, found, access)) return true;

  // PATH counts only where "PATH=" begins an environment string.
  int32_t q = 0;
  bool havePath = false;
  while (q < z) {
    int16_t at = FindBytes(environment + q, z - q, kPathVariable, 5);
    if (at < 0) break;
    q += at;
    if (q == 0 || environment[q - 1] == 0) {
      havePath = true;
      break;
    }
    q += 1;
  }

  // Each entry from the left, as the host has it, however long and however
  // far along (the block holds only those within DOS's limits); an empty
  // one is passed over.
  if (havePath)
    for (int n = 0; n < HostPathEntryCount(); ++n)
      if (FileExistsAt(HostPathEntry(n), wanted, found, access)) return true;

  found = wanted;
  return false;
}

void PromptForTargetName() {
  TextAttribute = ColourRole[1];
  ClearScreen();
  WriteText(TargetFileName);
  WriteText(" not found...");
  WriteNewLine();
  WriteText("Enter BRISKO version 3.x filename: ");
  TargetFileName.Clear();
  uint8_t lastKey = 0;
  EditLine(TargetFileName, 12, CursorColumn(), CursorRow(), KeySet{13}, lastKey);
  if (TargetFileName.Empty()) {
    ShowCursor();
    Terminate(kExitNormal);
  }
  if (TargetFileName.Find('.') == 0) TargetFileName.Append(".EXE");
  TargetFileName.UpperCase();
}

}  // namespace vantor
