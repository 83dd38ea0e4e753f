// WriteAllTo: every byte arrives in order through short and interrupted
// writes, a failed write gives its errno value, and errno is as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

#include "platform/pc/write_all.h"

namespace vantor {
namespace {

void Ignore(int) {}

TEST(WriteAllTo, EveryByteThroughInterruptedWrites) {
  // A timer interrupts the writer every 200 microseconds without
  // SA_RESTART, while a reader takes a full pipe's bytes a little at a time:
  // the writes come back short or with EINTR, many times over.
  std::string bytes(4 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  struct sigaction action = {};
  action.sa_handler = Ignore;
  struct sigaction previous;
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);

  std::string received;
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the reader, made now, keeps it blocked
  std::thread reader([&] {
    char chunk[512];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) != 0;)
      if (n > 0) received.append(chunk, static_cast<size_t>(n));
  });
  pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
  itimerval every = {{0, 200}, {0, 200}};
  setitimer(ITIMER_REAL, &every, nullptr);

  errno = 1234;
  const int result = WriteAllTo(pipeFds[1], bytes);
  const int errnoAfter = errno;
  itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
  close(pipeFds[1]);
  reader.join();
  close(pipeFds[0]);
  sigaction(SIGALRM, &previous, nullptr);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(errnoAfter, 1234);
  EXPECT_TRUE(received == bytes) << received.size() << " of " << bytes.size() << " bytes, or not in order";
}

TEST(WriteAllTo, AFailedWriteGivesItsError) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  errno = 0;
  EXPECT_EQ(WriteAllTo(full, "text"), ENOSPC);
  EXPECT_EQ(errno, 0);
  close(full);
  EXPECT_EQ(WriteAllTo(-1, "text"), EBADF);
  EXPECT_EQ(WriteAllTo(-1, ""), 0);  // nothing to write: no write made
}

}  // namespace
}  // namespace vantor
