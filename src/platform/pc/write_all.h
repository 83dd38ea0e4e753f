// Writing bytes to a descriptor whole, for the hosts' output: the terminal's
// transcript, the batch transcript, the lines on standard output and error.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantor {

// Writes all `length` bytes to `fd` through short writes and interrupted
// ones: 0, or the errno value of the write that failed (EIO for one that
// took nothing), after which the rest is not written. It calls nothing but
// write(2) and gives errno back as it found it, so a signal handler may use
// it.
int WriteAllTo(int fd, const char* bytes, size_t length);
inline int WriteAllTo(int fd, std::string_view text) { return WriteAllTo(fd, text.data(), text.size()); }

}  // namespace vantor
