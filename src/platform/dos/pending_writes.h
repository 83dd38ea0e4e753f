// Write coalescing: the bytes written into a DosFile's cache piece form one
// pending span, sent with one write when the piece is given up, at the close
// and before any failure is reported, so that reads always see them and no
// byte written before a failure is lost.
#pragma once

#include <cstdint>

#include "platform/dos/files.h"

namespace vantor {

// Takes the byte at `at`, just stored in the piece, into the pending span.
void AddPendingByte(DosFile& f, int64_t at);

// Sends the pending span. 0 or a DOS error number; on a failure whatever of
// the span did not go into the file is given up.
int SendPendingWrites(DosFile& f);

}  // namespace vantor
