// The writes of an open target: the bytes written into a DosFile's cache
// piece are compared with what the file holds there, and every run of bytes
// that differs is sent with one write of its own when the piece is given
// up, at the close and before any failure is reported, so that reads always
// see them, no byte written before a failure is lost, and no byte the file
// already holds is written again.
#pragma once

#include <cstdint>

#include "platform/dos/files.h"

namespace vantor {

// Sends every run of the piece that differs from the file, in file order.
// 0 or a DOS error number; after a failure nothing more of the piece is
// sent, and fileBytes says what went into the file.
int SendPendingWrites(DosFile& f);

// Whether the piece differs from the file anywhere.
bool PieceDiffers(const DosFile& f);

}  // namespace vantor
