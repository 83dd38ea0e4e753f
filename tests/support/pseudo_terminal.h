// A pseudo-terminal of 80x25 for tests of the terminal host: the host gets
// the slave, the test plays the user's terminal on the master.
#pragma once

#include <cstdint>
#include <string>

namespace vantor::testing {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  // A new window size, told to this process as the terminal would.
  void Resize(int columns, int rows) const;
  void Type(const std::string& bytes) const;
  // What the host has written, waiting up to `ms` for the first byte and
  // then until nothing more comes for 20 ms.
  std::string Output(int ms = 200) const;
  // What the host has written, read until the master has given `total`
  // bytes since it was opened: the count of a host in this process, which
  // has written them all when it returns, however late the kernel passes
  // them on (up to ten seconds).
  std::string OutputUpTo(uint64_t total) const;
  // The slave's modes, as bytes to compare.
  std::string Modes() const;
  // Everything still to be read once the test's slave is closed and no
  // process has it open any more: the master then reads to its end.
  std::string CloseAndReadToTheEnd();

 private:
  int master_ = -1, slave_ = -1;
  mutable uint64_t taken_ = 0;  // bytes read from the master
};

}  // namespace vantor::testing
