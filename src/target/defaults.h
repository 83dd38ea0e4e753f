// The defaults block of the target: reading it into the DefaultsRecord and
// writing it back in place.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/files.h"
#include "platform/pc/short_string.h"

namespace vantor {

void ReadDefaults();

// Writes the values of the DefaultsRecord into a file that still holds what
// ReadDefaults read; else the run ends saying that nothing was written
// (LoseWrite). Only the bytes that differ from the file's go into it.
void WriteDefaults();

// The marker of a defaults value, field 1..8 ("COLORS=", "SORT=", ...).
std::string_view FieldMarkerText(int field);

// The pieces of ReadDefaults and WriteDefaults, for an operation that reads
// and writes through one open of the target (a script's).
//
// Finds the block's "COLORS=" in the open target as ReadDefaults does, into
// BlockPosition; false when it is not there.
bool FindDefaultsBlock(DosFile& file);
// Reads the block of a target open with BlockPosition at its "COLORS=":
// the block's bytes, each value's offset (FieldOffset) and bytes, the size
// (TargetSize) and the DefaultsRecord. The file stays open.
void ReadDefaultsBlock(DosFile& file);
// The DefaultsRecord's version passes the version check.
bool TargetVersionAccepted();
// Where a value lies in the file, its length, and its bytes as read.
int32_t FieldPosition(int field);
int32_t FieldLength(int field);
const uint8_t* FieldBytesRead(int field);
// The bytes the DefaultsRecord gives a value (at most 24, their count
// returned). A yes/no value is written as 1 for any byte but 0, as the
// menu's write stores it, unless `exact`, which keeps the byte it holds.
int32_t FieldBytesToWrite(int field, uint8_t* out, bool exact);
// The version a write stores: the version given with a leading "M", cut to
// six characters. False, the version left as it is, when it carries the M
// already or when the mark would push out of the six places a character the
// version check needs.
bool VersionToWrite(ShortString<6>& version);

}  // namespace vantor
