// The floor of the start-up figure: a program that only writes the bytes
// of VANTOR's first frame to the terminal and then waits, as VANTOR does,
// for Ctrl-C. The bytes come in its environment, so that getting them costs
// no system call; it uses the C library alone.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main() {
  const char* bytes = std::getenv("VANTOR_FIRST_FRAME");
  if (bytes == nullptr) return 1;
  size_t left = std::strlen(bytes);
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, bytes, left);
    if (n <= 0) return 1;
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  char key;
  return read(STDIN_FILENO, &key, 1) < 0 ? 1 : 0;  // Ctrl-C ends it before
}
