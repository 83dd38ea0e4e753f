/*
 * Opens a pseudo-terminal pair and plays the user's side of it: Type writes to the master, and the
 * output methods poll and read what was written to the slave. They add what they read to taken_,
 * so OutputUpTo can count from the opening across earlier reads. CloseAndReadToTheEnd gives up the
 * slave, so it comes last.
 */
#include "pseudo_terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vantor::testing {

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master_, 0);
  grantpt(master_);
  unlockpt(master_);
  // The slave can be opened only after grantpt and unlockpt.
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  EXPECT_GE(slave_, 0);
  winsize size = {};
  size.ws_col = 80;
  size.ws_row = 25;
  ioctl(master_, TIOCSWINSZ, &size);
}

PseudoTerminal::~PseudoTerminal() {
  // CloseAndReadToTheEnd leaves -1 here, which avoids a second close.
  if (slave_ >= 0) close(slave_);
  close(master_);
}

void PseudoTerminal::Resize(int columns, int rows) const {
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
  // Both ends were opened with O_NOCTTY, so the signal is sent by hand rather than left to the
  // kernel.
  kill(getpid(), SIGWINCH);
}

void PseudoTerminal::Type(const std::string& bytes) const {
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string PseudoTerminal::Output(int ms) const {
  std::string out;
  pollfd fd = {master_, POLLIN, 0};
  while (poll(&fd, 1, out.empty() ? ms : 20) > 0) {
    char buffer[8192];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  taken_ += out.size();
  return out;
}

std::string PseudoTerminal::OutputUpTo(uint64_t total) const {
  std::string out;
  pollfd fd = {master_, POLLIN, 0};
  while (taken_ < total && poll(&fd, 1, 10000) > 0) {
    char buffer[8192];
    const uint64_t left = total - taken_;
    // Never asks for more than is missing, so bytes beyond `total` stay for the next read.
    ssize_t n = read(master_, buffer, left < sizeof buffer ? left : sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    taken_ += static_cast<uint64_t>(n);
  }
  EXPECT_EQ(taken_, total) << "the host's bytes did not all come";
  return out;
}

std::string PseudoTerminal::Modes() const {
  termios t;
  std::memset(&t, 0, sizeof t);  // padding compares equal too
  tcgetattr(slave_, &t);
  return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

std::string PseudoTerminal::CloseAndReadToTheEnd() {
  close(slave_);
  slave_ = -1;
  std::string out;
  pollfd fd = {master_, POLLIN, 0};
  while (poll(&fd, 1, 10000) > 0) {  // the end reads as an error (EIO)
    char buffer[8192];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  taken_ += out.size();
  return out;
}

}  // namespace vantor::testing
