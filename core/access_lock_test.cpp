/*
 * Tests the lock protocol between real processes and between several instances inside the test
 * process. A Peer starts a helper program on the same server folder and sends it one command at a
 * time, waiting for a numeric answer, so the steps of both sides run in a fixed order. The fixture
 * supplies the installation and records messages, which lets tests check both the returned codes
 * and what the user would see. Peers still running at the end of a test are killed by their
 * destructor, which also ends their locks.
 */
#include "core/access_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"

extern char** environ;

namespace core {
namespace {

using test_support::Installation;
using test_support::readFile;

// Another workstation: the peer program, spoken to over two pipes.
class Peer {
 public:
  // If a pipe or the spawn fails, pid_ stays 0 and started() reports it; the constructor itself
  // raises nothing.
  explicit Peer(const std::string& server, std::vector<std::string> options = {}) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so the child keeps just its standard input and
    // output of these pipes; the four original ends close when it starts.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    const std::string program = std::string(kestr::testing::kBinFolder) + "core_access_lock_peer";
    std::vector<std::string> args{program, server};
    args.insert(args.end(), options.begin(), options.end());
    // The pointers lead into the strings of args, so args must be complete by now: a later insert
    // could move the strings. posix_spawn needs the closing null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    // The parent must also give up the child's ends. With fromChild[1] still open here, reading
    // from a dead peer would block instead of reporting the end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
  }
  ~Peer() {
    if (pid_ > 0) kill();
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
  }

  // Sends one line and blocks until one line comes back. -9999 means no answer at all and lies
  // apart from the access codes (-1 to -99) and from refused registrations such as -1005.
  int ask(const std::string& command) {
    const std::string line = command + "\n";
    if (::write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return -9999;
    std::string answer;
    char c = 0;
    while (::read(out_, &c, 1) == 1 && c != '\n') answer.push_back(c);
    return answer.empty() ? -9999 : std::stoi(answer);
  }

  // SIGKILL leaves the peer no chance to clean up, so only the system can drop its locks. waitpid
  // makes sure that it is gone before the test goes on, and clearing pid_ keeps the destructor
  // from signalling it again.
  void kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
  int in_ = -1;
  int out_ = -1;
};

// Messages go to ui as long as scoped lives. ui is declared first so that it outlives scoped, and
// TearDown ends the redirection before the base class cleans up.
class CoreAccessLock : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    scoped = std::make_unique<platform::ScopedInteraction>(ui);
  }
  void TearDown() override {
    scoped.reset();
    Installation::TearDown();
  }
  std::unique_ptr<Peer> peer(std::vector<std::string> options = {}) {
    auto p = std::make_unique<Peer>(server, std::move(options));
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
    EXPECT_TRUE(p->started());
    return p;
  }

  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> scoped;
};

TEST_F(CoreAccessLock, FileIsCreatedWithTheLetterPatternAndRecreatedAfterDeletion) {
  std::string expected;
  for (int i = 0; i < 200; ++i) expected.push_back(static_cast<char>('A' + i % 26));
  {
    UserAccessControl access(*c);
    ASSERT_TRUE(access.RegisterUserSession());
    EXPECT_EQ(access.UserSlot(), 1);
    EXPECT_NE(access.UserControlHandle(), 0);
    EXPECT_EQ(readFile(server + "KSUSER.CTL"), expected);
    EXPECT_FALSE(access.DeleteUserControlFile());  // our own slot is a held lock
    access.UnregisterUserSession();
    EXPECT_EQ(access.UserControlHandle(), 0);
    EXPECT_TRUE(access.DeleteUserControlFile());
    EXPECT_TRUE(access.DeleteUserControlFile());  // absent counts as deleted
  }
  // Registration has to create the file anew, with the same 200 bytes.
  UserAccessControl next(*c);
  ASSERT_TRUE(next.RegisterUserSession());
  EXPECT_EQ(readFile(server + "KSUSER.CTL"), expected);
  EXPECT_TRUE(ui.calls().empty());
}

// The third instance gets slot 1, not 3: the search starts at the lowest slot, and the first
// instance's has become free.
TEST_F(CoreAccessLock, SlotsAreTakenInOrderAndFreedWhenAnInstanceEnds) {
  auto first = peer();
  EXPECT_EQ(first->ask("register"), 1);
  UserAccessControl second(*c);
  ASSERT_TRUE(second.RegisterUserSession());
  EXPECT_EQ(second.UserSlot(), 2);
  first->ask("quit");
  first.reset();
  auto third = peer();
  EXPECT_EQ(third->ask("register"), 1);
}

TEST_F(CoreAccessLock, LocksOfAKilledInstanceVanishWithIt) {
  auto victim = peer();
  EXPECT_EQ(victim->ask("register"), 1);
  EXPECT_EQ(victim->ask("acquire 2"), 0);
  UserAccessControl survivor(*c);
  ASSERT_TRUE(survivor.RegisterUserSession());
  // The victim holds byte 2, so the same request fails here with -5 until the process is gone.
  EXPECT_EQ(survivor.AcquireClaimImportLock(false), kAccessExclusiveElsewhere);
  victim->kill();
  EXPECT_EQ(survivor.AcquireClaimImportLock(false), 0);
  // The survivor's own slot 2 and import lock do not count against it.
  EXPECT_EQ(survivor.AcquireExclusiveSystemAccess(false), 0);  // the only one left
  auto late = peer();
  // A refused registration is expected back as its code minus 1000, here -5 - 1000 = -1005. The
  // same peer can register later because a failed attempt closes its file.
  EXPECT_EQ(late->ask("register"), kAccessExclusiveElsewhere - 1000);
  survivor.ReleaseExclusiveSystemAccess();
  EXPECT_EQ(late->ask("register"), 1);  // the dead instance's slot is free again
}

TEST_F(CoreAccessLock, RegistrationFailsWhileAnotherInstanceHasExclusiveAccess) {
  auto holder = peer();
  EXPECT_EQ(holder->ask("register"), 1);
  EXPECT_EQ(holder->ask("exclusive"), 0);
  UserAccessControl refused(*c);
  EXPECT_FALSE(refused.RegisterUserSession());
  // After a failure UserSlot() holds the error code instead of a slot, here -5.
  EXPECT_EQ(refused.UserSlot(), kAccessExclusiveElsewhere);
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
  EXPECT_EQ(ui.calls()[0].text,
            "User Access Error: [Exclusive access has been granted to another user]. Contact your system "
            "administrator if the problem persists. The program will now terminate.");
}

TEST_F(CoreAccessLock, ExclusiveAccessNeedsTheOnlyRegisteredInstance) {
  auto other = peer();
  EXPECT_EQ(other->ask("register"), 1);
  UserAccessControl self(*c);
  ASSERT_TRUE(self.RegisterUserSession());
  // Each side's slot lies in the range the other one tests, so neither can get exclusive access
  // while both are registered.
  EXPECT_EQ(self.AcquireExclusiveSystemAccess(false), kAccessExclusiveRefused);
  EXPECT_EQ(other->ask("exclusive"), kAccessExclusiveRefused);
  other->ask("unregister");
  EXPECT_EQ(self.AcquireExclusiveSystemAccess(false), 0);
  self.ReleaseExclusiveSystemAccess();
  EXPECT_EQ(other->ask("register"), 1);
}

// Runs each operation lock that has its own pair of methods through both directions: the peer
// holds it and we are refused, then the roles change. Type 7 has no such pair and is left out.
TEST_F(CoreAccessLock, OperationLocksBlockOnlyTheirOwnByte) {
  auto other = peer();
  EXPECT_EQ(other->ask("register"), 1);
  UserAccessControl self(*c);
  ASSERT_TRUE(self.RegisterUserSession());
  const struct {
    AccessLockType type;
    int (UserAccessControl::*acquire)(bool);
    void (UserAccessControl::*release)();
  } locks[] = {
      {kClaimImportLock, &UserAccessControl::AcquireClaimImportLock, &UserAccessControl::ReleaseClaimImportLock},
      {kClaimArchiveLock, &UserAccessControl::AcquireClaimArchiveLock, &UserAccessControl::ReleaseClaimArchiveLock},
      {kAnsi997ArchiveLock, &UserAccessControl::AcquireAnsi997ArchiveLock,
       &UserAccessControl::ReleaseAnsi997ArchiveLock},
      {kXmitArchivePurgeLock, &UserAccessControl::AcquireXmitArchivePurgeLock,
       &UserAccessControl::ReleaseXmitArchivePurgeLock},
      {kClaimStatusLock, &UserAccessControl::AcquireClaimStatusLock, &UserAccessControl::ReleaseClaimStatusLock},
      {kEligibilityLock, &UserAccessControl::AcquireEligibilityLock, &UserAccessControl::ReleaseEligibilityLock},
      {kStatisticsLock, &UserAccessControl::AcquireStatisticsLock, &UserAccessControl::ReleaseStatisticsLock},
      {kDocumentSequenceLock, &UserAccessControl::AcquireDocumentSequenceLock,
       &UserAccessControl::ReleaseDocumentSequenceLock},
  };
  for (const auto& lock : locks) {
    SCOPED_TRACE(lock.type);
    const std::string n = std::to_string(lock.type);
    EXPECT_EQ(other->ask("acquire " + n), 0);
    EXPECT_EQ((self.*lock.acquire)(false), kAccessExclusiveElsewhere);
    // Another operation's lock is free meanwhile.
    const AccessLockType neighbour = lock.type == kStatisticsLock ? kClaimImportLock : kStatisticsLock;
    // The statistics lock serves as neighbour in each round but its own, where the claim import
    // lock takes over.
    EXPECT_EQ(self.AcquireOperationLock(neighbour, false), 0);
    self.ReleaseOperationLock(neighbour);
    other->ask("release " + n);
    EXPECT_EQ((self.*lock.acquire)(false), 0);
    EXPECT_EQ(other->ask("acquire " + n), kAccessExclusiveElsewhere);
    (self.*lock.release)();
  }
  // Refusals are reported by code alone; with the warning off, no message may appear.
  EXPECT_TRUE(ui.calls().empty());
}

TEST_F(CoreAccessLock, OperationLocksAreIndependentOfExclusiveAccess) {
  UserAccessControl self(*c);
  ASSERT_TRUE(self.RegisterUserSession());
  ASSERT_EQ(self.AcquireExclusiveSystemAccess(false), 0);
  EXPECT_EQ(self.AcquireClaimImportLock(false), 0);
  // Unlocks byte 1 only; the import lock on byte 2 must survive it.
  self.ReleaseExclusiveSystemAccess();
  auto other = peer();
  // Registering works again because only the exclusive byte blocks new sessions, not an operation
  // lock. Slot 1 is ours, so the peer gets 2.
  EXPECT_EQ(other->ask("register"), 2);
  EXPECT_EQ(other->ask("acquire 2"), kAccessExclusiveElsewhere);  // still ours
  EXPECT_EQ(other->ask("exclusive"), kAccessExclusiveRefused);
}

TEST_F(CoreAccessLock, AnExclusiveSessionKeepsItsAccessForTheWholeRun) {
  c->modes.ExclusiveSession = true;
  UserAccessControl self(*c);
  ASSERT_TRUE(self.RegisterUserSession());
  ASSERT_EQ(self.AcquireExclusiveSystemAccess(false), 0);
  EXPECT_EQ(self.AcquireExclusiveSystemAccess(false), 0);
  // In an exclusive session this call does nothing, so the peer below is still refused with -1005.
  self.ReleaseExclusiveSystemAccess();
  auto other = peer();
  EXPECT_EQ(other->ask("register"), kAccessExclusiveElsewhere - 1000);
}

TEST_F(CoreAccessLock, BypassGrantsEverythingAndStillOpensTheFile) {
  auto other = peer();
  EXPECT_EQ(other->ask("register"), 1);
  EXPECT_EQ(other->ask("acquire 2"), 0);
  c->settings.BypassUserMonitoring = true;
  UserAccessControl self(*c);
  ASSERT_TRUE(self.RegisterUserSession());
  EXPECT_EQ(self.UserSlot(), 0);
  EXPECT_NE(self.UserControlHandle(), 0);
  EXPECT_EQ(self.AcquireExclusiveSystemAccess(false), 0);
  // The peer holds this very byte, yet the answer is 0: a bypassed request does not look at the
  // file.
  EXPECT_EQ(self.AcquireClaimImportLock(false), 0);
  EXPECT_TRUE(ui.calls().empty());
  // Passing true asks for the warning, but the request still succeeds whatever the user does with
  // it.
  EXPECT_EQ(self.AcquireClaimArchiveLock(true), 0);
  ASSERT_EQ(ui.texts(), std::vector<std::string>{std::string(kExclusiveAccessBypassedWarning)});
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::warning);
  self.ReleaseClaimImportLock();
  EXPECT_EQ(other->ask("acquire 2"), 0);  // nothing of ours was ever locked
  // A bypassing peer takes no slot either.
  auto bypassing = peer({"bypass"});
  EXPECT_EQ(bypassing->ask("register"), 0);
  // Granted although another instance is registered, which would refuse it without the bypass.
  EXPECT_EQ(bypassing->ask("exclusive"), 0);
}

TEST_F(CoreAccessLock, ClosedFileAndFullSlotTable) {
  UserAccessControl closed(*c);
  EXPECT_EQ(closed.AcquireExclusiveSystemAccess(false), kAccessUnknownError);
  EXPECT_EQ(closed.AcquireEligibilityLock(false), kAccessUnknownError);
  closed.ReleaseEligibilityLock();  // harmless
  closed.UnregisterUserSession();

  // All 99 sessions live in one process, each with its own open file. They get different slots
  // only if a lock belongs to the open file and not to the process.
  std::vector<std::unique_ptr<UserAccessControl>> sessions;
  for (int i = 1; i <= kUserSlotCount; ++i) {
    sessions.push_back(std::make_unique<UserAccessControl>(*c));
    ASSERT_TRUE(sessions.back()->RegisterUserSession());
    ASSERT_EQ(sessions.back()->UserSlot(), i);
  }
  UserAccessControl extra(*c);
  EXPECT_FALSE(extra.RegisterUserSession());
  EXPECT_EQ(extra.UserSlot(), kAccessNoFreeSlot);
  EXPECT_EQ(extra.UserControlHandle(), 0);
  // Index 41 is the 42nd session, so slot 42 (byte 62) becomes the only free one and the next
  // instance must find it.
  sessions[41]->UnregisterUserSession();
  UserAccessControl again(*c);
  ASSERT_TRUE(again.RegisterUserSession());
  EXPECT_EQ(again.UserSlot(), 42);
}

TEST_F(CoreAccessLock, UnknownServerFolderAndUncreatableFile) {
  // With no server folder there is no path, so both calls fail before reaching the disk.
  c->folders.ServerDir.clear();
  UserAccessControl nowhere(*c);
  EXPECT_FALSE(nowhere.DeleteUserControlFile());
  EXPECT_FALSE(nowhere.RegisterUserSession());
  c->folders.ServerDir = root + "/missing/";
  UserAccessControl missing(*c);
  // The folder does not exist, so the temporary file cannot be made and registration ends with -1
  // instead of -2.
  EXPECT_FALSE(missing.RegisterUserSession());
  EXPECT_EQ(missing.UserSlot(), kAccessCannotCreate);
  EXPECT_EQ(ui.texts().back(),
            "User Access Error: [Unable to create user control file]. Contact your system administrator if the "
            "problem persists. The program will now terminate.");
}

// -6 and 3 are no error codes; 3 would be a slot number, and both get the default text. For -3
// only a non-empty text is required.
TEST(CoreAccessLockTexts, EveryCodeHasItsText) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {-1, "Unable to create user control file"},
      {-2, "Unable to access user control file"},
      {-4, "Exclusive system access cannot be granted"},
      {-5, "Exclusive access has been granted to another user"},
      {-99, "Unknown access control error"},
      {-6, "Undefined access control error"},
      {3, "Undefined access control error"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetUserAccessErrorText(c.code), c.text) << c.code;
  EXPECT_FALSE(GetUserAccessErrorText(-3).empty());
}

}  // namespace
}  // namespace core
