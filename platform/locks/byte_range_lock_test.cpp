/*
 * Exercises the range locks on a real 200-byte file in a fresh temporary directory. Each openFile
 * call creates its own open file description, so one process can play several lock owners, while
 * dup adds a second descriptor to the same owner. lockInChild supplies an owner in another
 * process. A probe made with tryLockRange keeps the lock when it succeeds, so the order of the
 * checks within a test matters; testLock only asks.
 */
#include "platform/locks/byte_range_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// fds_ lists the descriptors TearDown has to close, which also drops locks a test left behind.
class ByteRangeLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array, and the name
    // is copied only after the call.
    char pattern[] = "/tmp/kestr-locks-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/KSUSER.CTL";
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, std::string(200, 'A').data(), 200), 200);
    ::close(fd);
  }
  void TearDown() override {
    for (int fd : fds_) ::close(fd);
    std::filesystem::remove_all(dir_);
  }
  // A new open file description of the lock file.
  int openFile(int flags = O_RDWR) {
    // Opens anew rather than duplicating, since a duplicate would share the owner and never
    // conflict.
    const int fd = ::open(path_.c_str(), flags | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    return fd;
  }
  void closeFile(int fd) {
    // Taken off the list so that TearDown does not close the number again, when it may already
    // belong to another file.
    std::erase(fds_, fd);
    ::close(fd);
  }

  std::string dir_;
  std::string path_;
  std::vector<int> fds_;
};

// A child process that opens its own description, locks [offset, offset+1)
// exclusively, reports on the pipe and then waits to be killed (or lets go
// after holdMs when holdMs >= 0).
pid_t lockInChild(const std::string& path, std::uint64_t offset, int holdMs) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    // fork hands the child the parent's descriptors with their descriptions. A lock taken through
    // one of those would count as the parent's own, so the child opens the path itself.
    const int fd = ::open(path.c_str(), O_RDWR);
    const char ok = (fd >= 0 && tryLockRange(fd, offset, 1, LockKind::Exclusive) == LockResult::Locked) ? 'y' : 'n';
    // The byte is sent only after the lock attempt, so a parent that has read it knows the
    // outcome. _exit leaves without running the exit handlers inherited from the test program.
    if (::write(pipeFds[1], &ok, 1) != 1) ::_exit(2);
    if (holdMs < 0) {
      // pause returns after a handled signal, so the loop keeps the lock held until the process is
      // killed.
      for (;;) ::pause();
    }
    ::usleep(static_cast<useconds_t>(holdMs) * 1000);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  char ok = 'n';
  // The parent's write end is closed by now; if the child dies without reporting, read sees end of
  // file and returns 0 instead of waiting for ever. A failed fork, pid -1, skips the read.
  const bool reported = pid > 0 && ::read(pipeFds[0], &ok, 1) == 1;
  ::close(pipeFds[0]);
  // On failure a child that exists is killed and reaped, so none stays behind holding a lock.
  if (!reported || ok != 'y') {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    return -1;
  }
  return pid;
}

TEST_F(ByteRangeLockTest, TwoDescriptionsInOneProcessConflictAsTwoProcessesWould) {
  struct Case {
    LockKind held;
    std::uint64_t heldOffset;
    LockKind asked;
    std::uint64_t askedOffset;
    std::uint64_t askedLength;
    LockResult expected;
  };
  // The held range is one byte long in each row. Byte 5 lies inside the asked bytes 0 to 199, and
  // byte 150 lies inside a range that starts at 100 and is open-ended. Bytes 1 and 2 are
  // neighbours without overlap, so both locks succeed.
  const Case cases[] = {
      {LockKind::Exclusive, 1, LockKind::Exclusive, 1, 1, LockResult::Busy},
      {LockKind::Exclusive, 1, LockKind::Shared, 1, 1, LockResult::Busy},
      {LockKind::Shared, 1, LockKind::Exclusive, 1, 1, LockResult::Busy},
      {LockKind::Shared, 1, LockKind::Shared, 1, 1, LockResult::Locked},
      {LockKind::Exclusive, 1, LockKind::Exclusive, 2, 1, LockResult::Locked},
      {LockKind::Exclusive, 5, LockKind::Exclusive, 0, 200, LockResult::Busy},  // overlap inside a wide range
      {LockKind::Exclusive, 150, LockKind::Exclusive, 100, 0, LockResult::Busy},  // length 0 reaches the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "held@" << c.heldOffset << " asked@" << c.askedOffset);
    const int a = openFile();
    const int b = openFile();
    ASSERT_EQ(tryLockRange(a, c.heldOffset, 1, c.held), LockResult::Locked);
    EXPECT_EQ(tryLockRange(b, c.askedOffset, c.askedLength, c.asked), c.expected);
    // Closing the only descriptor of each description releases its locks, so the next row starts
    // with an unlocked file.
    closeFile(a);
    closeFile(b);
  }
}

TEST_F(ByteRangeLockTest, OwnLocksAreInvisibleToTestLockAndOtherDescriptionsSeeThem) {
  const int a = openFile();
  const int b = openFile();
  ASSERT_EQ(tryLockRange(a, 21, 1, LockKind::Exclusive), LockResult::Locked);
  EXPECT_EQ(testLock(a, 21, 1), RangeState::Free);
  EXPECT_EQ(testLock(a, 0, 200), RangeState::Free);
  EXPECT_EQ(testLock(b, 21, 1), RangeState::HeldElsewhere);
  EXPECT_EQ(testLock(b, 0, 200), RangeState::HeldElsewhere);
  // The range begins one byte after the locked byte 21, so nothing overlaps.
  EXPECT_EQ(testLock(b, 22, 1), RangeState::Free);
  // A shared lock held elsewhere still keeps out an exclusive one.
  ASSERT_EQ(tryLockRange(a, 30, 1, LockKind::Shared), LockResult::Locked);
  // testLock asks on behalf of an exclusive lock, which is why a shared one counts as a conflict.
  EXPECT_EQ(testLock(b, 30, 1), RangeState::HeldElsewhere);

  // Re-locking our own range (also changing its kind) succeeds.
  EXPECT_EQ(tryLockRange(a, 21, 1, LockKind::Shared), LockResult::Locked);
  EXPECT_EQ(tryLockRange(a, 21, 1, LockKind::Exclusive), LockResult::Locked);

  // A duplicated descriptor is the same description, so the lock is its own.
  const int twin = ::dup(a);
  ASSERT_GE(twin, 0);
  fds_.push_back(twin);
  EXPECT_EQ(testLock(twin, 21, 1), RangeState::Free);
  EXPECT_EQ(tryLockRange(twin, 21, 1, LockKind::Exclusive), LockResult::Locked);
}

TEST_F(ByteRangeLockTest, ClosingAnotherDescriptorDoesNotReleaseTheLock) {
  const int holder = openFile();
  const int probe = openFile();
  ASSERT_EQ(tryLockRange(holder, 1, 1, LockKind::Exclusive), LockResult::Locked);

  // Classic per-process locks would vanish on either of these closes.
  closeFile(openFile());
  const int twin = ::dup(holder);
  ASSERT_GE(twin, 0);
  ::close(twin);
  const int other = openFile();
  // A lock on a neighbouring byte, under its own description, shows that closing other drops byte
  // 2 and leaves byte 1 with holder.
  ASSERT_EQ(tryLockRange(other, 2, 1, LockKind::Exclusive), LockResult::Locked);
  closeFile(other);

  EXPECT_EQ(tryLockRange(probe, 1, 1, LockKind::Exclusive), LockResult::Busy);
  EXPECT_EQ(tryLockRange(probe, 2, 1, LockKind::Exclusive), LockResult::Locked);  // other's went with it

  // The twin is closed already, so this is the last descriptor of the description and its lock
  // ends with it.
  closeFile(holder);
  EXPECT_EQ(tryLockRange(probe, 1, 1, LockKind::Exclusive), LockResult::Locked);
}

TEST_F(ByteRangeLockTest, UnlockReleasesOnlyThisDescriptionsLock) {
  const int a = openFile();
  const int b = openFile();
  const int probe = openFile();
  ASSERT_EQ(tryLockRange(a, 1, 1, LockKind::Exclusive), LockResult::Locked);
  ASSERT_EQ(tryLockRange(b, 2, 1, LockKind::Exclusive), LockResult::Locked);

  EXPECT_TRUE(unlockRange(b, 1, 1));  // b holds nothing there: no effect on a
  EXPECT_EQ(tryLockRange(probe, 1, 1, LockKind::Exclusive), LockResult::Busy);

  EXPECT_TRUE(unlockRange(a, 1, 1));
  // probe now holds byte 1, while b's lock on byte 2 has outlived both unlock calls.
  EXPECT_EQ(tryLockRange(probe, 1, 1, LockKind::Exclusive), LockResult::Locked);
  EXPECT_EQ(tryLockRange(probe, 2, 1, LockKind::Exclusive), LockResult::Busy);
}

TEST_F(ByteRangeLockTest, LockRangeRetriesThenGivesUp) {
  const int holder = openFile();
  const int waiter = openFile();
  ASSERT_EQ(tryLockRange(holder, 0, 1, LockKind::Exclusive), LockResult::Locked);

  // 0 is treated as one try. With 3, the waiter tries, sleeps 1 ms, tries, sleeps 1 ms, tries a
  // third time and returns Busy without a further sleep.
  for (int attempts : {0, 1, 3}) {
    EXPECT_EQ(lockRange(waiter, 0, 1, LockKind::Exclusive, attempts, 1), LockResult::Busy) << attempts;
  }

  // Released while the waiter is still retrying: the waiter gets it.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    unlockRange(holder, 0, 1);
  });
  // 2000 tries with 5 ms between them span nearly ten seconds, far beyond the 50 ms after which
  // the other thread lets go.
  EXPECT_EQ(lockRange(waiter, 0, 1, LockKind::Exclusive, 2000, 5), LockResult::Locked);
  releaser.join();
  // The roles have changed: holder now sees the lock that waiter took.
  EXPECT_EQ(testLock(holder, 0, 1), RangeState::HeldElsewhere);
}

TEST_F(ByteRangeLockTest, AnotherProcessConflictsAndItsLockDiesWithIt) {
  const int fd = openFile();
  // A negative hold time makes the child keep byte 8 until it is killed.
  const pid_t child = lockInChild(path_, 8, -1);
  ASSERT_GT(child, 0);

  EXPECT_EQ(tryLockRange(fd, 8, 1, LockKind::Exclusive), LockResult::Busy);
  EXPECT_EQ(tryLockRange(fd, 8, 1, LockKind::Shared), LockResult::Busy);
  EXPECT_EQ(lockRange(fd, 8, 1, LockKind::Exclusive, 3, 1), LockResult::Busy);
  EXPECT_EQ(testLock(fd, 8, 1), RangeState::HeldElsewhere);
  EXPECT_EQ(testLock(fd, 0, 200), RangeState::HeldElsewhere);
  EXPECT_EQ(testLock(fd, 9, 1), RangeState::Free);

  ASSERT_EQ(::kill(child, SIGKILL), 0);
  // kill only sends the signal. Waiting for the child makes sure it has ended, and its lock with
  // it, before the range is expected to be free.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);

  EXPECT_EQ(testLock(fd, 8, 1), RangeState::Free);
  EXPECT_EQ(tryLockRange(fd, 8, 1, LockKind::Exclusive), LockResult::Locked);
}

TEST_F(ByteRangeLockTest, BlockingLockWaitsForTheOtherProcess) {
  const int fd = openFile();
  // The child's 100 ms hold begins after it has reported the lock.
  const pid_t child = lockInChild(path_, 3, 100);
  ASSERT_GT(child, 0);
  EXPECT_EQ(tryLockRange(fd, 3, 1, LockKind::Exclusive), LockResult::Busy);
  // Negative attempts select the blocking fcntl command, so the 0 for the sleep time is not used.
  EXPECT_EQ(lockRange(fd, 3, 1, LockKind::Exclusive, -1, 0), LockResult::Locked);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Exit status 0 means the child served its hold time and left by itself; a failed report would
  // have given 2.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ByteRangeLockTest, FailedCallsAreErrorsNotBusy) {
  const int readOnly = openFile(O_RDONLY);
  const int writeOnly = openFile(O_WRONLY);
  // fcntl refuses a write lock on a descriptor not open for writing (EBADF),
  // and a read lock on one not open for reading.
  EXPECT_EQ(tryLockRange(readOnly, 1, 1, LockKind::Exclusive), LockResult::Error);
  // An error ends the retry loop at the first try, since only Busy is tried again. The next line
  // takes the blocking path, which has to report the same result.
  EXPECT_EQ(lockRange(readOnly, 1, 1, LockKind::Exclusive, 5, 1), LockResult::Error);
  EXPECT_EQ(lockRange(readOnly, 1, 1, LockKind::Exclusive, -1, 0), LockResult::Error);
  EXPECT_EQ(tryLockRange(writeOnly, 1, 1, LockKind::Shared), LockResult::Error);
  EXPECT_EQ(tryLockRange(readOnly, 1, 1, LockKind::Shared), LockResult::Locked);
  // Byte 2 keeps clear of the shared lock on byte 1, so only the access mode decides here.
  EXPECT_EQ(tryLockRange(writeOnly, 2, 1, LockKind::Exclusive), LockResult::Locked);
  // Asking is allowed whatever the access mode.
  EXPECT_EQ(testLock(readOnly, 2, 1), RangeState::HeldElsewhere);

  // Nothing is opened after this close, so the number stays invalid for the checks below.
  const int closed = openFile();
  closeFile(closed);
  // 2^63 is one more than a 64-bit off_t can hold, so describeRange refuses it before fcntl is
  // called.
  const std::uint64_t huge = std::uint64_t{1} << 63;
  struct Bad {
    int fd;
    std::uint64_t offset;
  };
  // The three rows fail at different points: -1 at the descriptor check, the closed number in
  // fcntl, and the huge offset in describeRange. readOnly may take shared locks, so in the last
  // row the offset alone is at fault.
  for (const Bad& bad : {Bad{-1, 0}, Bad{closed, 0}, Bad{readOnly, huge}}) {
    SCOPED_TRACE(::testing::Message() << "fd " << bad.fd << " offset " << bad.offset);
    EXPECT_EQ(tryLockRange(bad.fd, bad.offset, 1, LockKind::Shared), LockResult::Error);
    EXPECT_EQ(lockRange(bad.fd, bad.offset, 1, LockKind::Shared, 3, 1), LockResult::Error);
    EXPECT_FALSE(unlockRange(bad.fd, bad.offset, 1));
    EXPECT_EQ(testLock(bad.fd, bad.offset, 1), RangeState::Error);
  }
}

}  // namespace
}  // namespace platform
