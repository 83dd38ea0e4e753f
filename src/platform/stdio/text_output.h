// Lines of text on standard output and standard error, for the runs that
// print instead of drawing a screen (--show, --set) and for the messages of
// the checks made before a screen is taken over. The core prints only
// through here; the program's entry prints --help, --version and a refused
// terminal's message with stdio itself, before any host is chosen.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantor {

enum class TextStream : uint8_t { Output, Error };

// Adds text to a stream. Standard output is kept until FlushTextOutput, so
// that a run that fails half-way prints none of its values; standard error
// goes out at once.
void WriteTextTo(TextStream stream, std::string_view text);

// Sends what standard output holds: 0, or the errno value of the write that
// failed (what was not sent is dropped either way).
int FlushTextOutput();

// What an errno value means, as a message says it.
std::string_view ErrorText(int error);

// Drops what standard output holds, unsent.
void DiscardTextOutput();

// Where the text goes instead of the process's descriptors 1 and 2 (the
// tests' capture); null brings the descriptors back. Standard output still
// reaches it only when flushed.
using TextSink = void (*)(TextStream stream, std::string_view text);
void SetTextSink(TextSink sink);

}  // namespace vantor
