// DOS process services on the host: the command-line words, the environment
// block with the installer's own path, the DOS version, and the start and
// reset of the services.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/short_string.h"

namespace vantor {

// The environment strings, a NUL, a 16-bit word and the installer's own path
// in DOS form, in a buffer of kEnvironmentBlockSize bytes (zero-filled after
// the path), so that every search of the block stays inside it.
inline constexpr int kEnvironmentBlockSize = 65536;
// DOS keeps the environment strings below 32 KiB: a look-up searches the
// first kEnvironmentSearchLength bytes of the block for the two NULs that
// end them. The block holds at most kEnvironmentStringsLimit bytes of
// strings, each with its NUL, so that their end lies within that search.
inline constexpr int kEnvironmentSearchLength = 32767;
inline constexpr int kEnvironmentStringsLimit = 32000;
static_assert(kEnvironmentStringsLimit + 1 <= kEnvironmentSearchLength,
              "the two NULs that end the strings lie within the look-up's search");
const uint8_t* EnvironmentBlock();
uint16_t DosVersion();  // major * 256 + minor: 5.0

// The places the look-up searches after the name itself, as Linux paths
// whatever their length, which the block's DOS limits may not hold (an own
// path ending past 100 bytes, PATH entries past the strings' limit): the
// directory that holds the installer (empty when unknown), and the PATH
// entries in order, split where the block splits them (":" and ";"), empty
// ones included, so that entry n is the block's entry n where it has one.
std::string_view OwnDirectoryOnHost();
int HostPathEntryCount();
std::string_view HostPathEntry(int n);  // n from 0
// A Linux path in DOS form ("/" becomes ""), cut to 255 characters: what
// the screens call a place the block could not hold.
ShortString<255> DosFormOf(std::string_view hostPath);

// The words of the command line, split at runs of characters 0 to 32; n from 1.
int ArgumentCount();
ShortString<255> Argument(int n);

// Start-up: the command-line words, the host environment and the installer's
// own path (from /proc/self/exe unless given).
void InitDosServices(int argc, const char* const* argv, const char* const* envp,
                     const char* ownPath = nullptr);

// Forgets what the file services have learnt in this process: the exact
// times behind the stamps given out, the last look-up, and the matches found
// by reading directories. A run starts with it (StartRun), so that runs in one
// process start alike.
void ResetDosServices();

}  // namespace vantor
