// Whole prepare runs of both claim kinds, NSF and ANSI split by payer,
// killed at every row change and file step, then the start-up recovery,
// silent and answered: what is left is the state before the run (with its
// unsent files set aside) or the state after it. A recovery killed part way
// and started again ends as one that was not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_util.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/engine/include/engine4.h"
#include "platform/engine/include/engine4_testing.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/profile/profile.h"
#include "platform/testing/child_starter.h"
#include "prepare/recovery/interrupted_run_repair.h"
#include "prepare/recovery/prepare_recovery.h"
#include "prepare/recovery/tests/scripted_recovery_host.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/tests/full_run_fixture.h"

namespace prepare {
namespace {

namespace fs = std::filesystem;
using run::PrepareFamily;

// The row kills inside the prepare library: the process table's flushes,
// one a row, counted by the engine in whatever library makes them.
const char* g_processTable = nullptr;
long g_rowFlushes = 0, g_killAtRow = 0;

void countRowFlush(DATA4 data) {
  const char* alias = d4alias(data);
  if (alias == nullptr || g_processTable == nullptr || strcasecmp(alias, g_processTable) != 0) return;
  if (++g_rowFlushes == g_killAtRow) raise(SIGKILL);
}

// The data a prepare run and its recovery may change.
struct RunState {
  std::map<std::string, std::string> rows;   // table and record number: every field but the run's marks
  std::map<std::string, std::string> marks;  // serial, batch and trace number the run writes on a claim
  std::set<std::string> files;               // archives, detail copies, output and split files
  std::string lastPrepareKeys;
  bool operator==(const RunState&) const = default;
};

std::string Describe(const RunState& s) {
  std::string text;
  for (const auto& f : s.files) text += f + " ";
  return text + "| " + s.lastPrepareKeys;
}

// A folder tree held in memory: the test process reads it once and writes
// it back as new files, as a copy would, with a fraction of a copy's calls.
class FolderSnapshot {
 public:
  // Reads the folder over what was read before, into the same buffers.
  void Read(const std::string& folder) {
    folders_.clear();
    std::size_t count = 0;
    const std::size_t from = folder.size();
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      std::string rel = e.path().string().substr(from);
      if (rel.starts_with('/')) rel.erase(0, 1);
      if (e.is_directory()) {
        folders_.push_back(rel);
        continue;
      }
      EXPECT_TRUE(e.is_regular_file()) << e.path();
      if (count == files_.size()) files_.emplace_back();
      File& f = files_[count++];
      f.name = rel;
      const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st {};
      EXPECT_TRUE(fd >= 0 && ::fstat(fd, &st) == 0) << e.path();
      f.mode = st.st_mode & 07777;
      f.bytes.resize(static_cast<std::size_t>(st.st_size));
      std::size_t done = 0;
      while (fd >= 0 && done < f.bytes.size()) {
        const ssize_t n = ::read(fd, f.bytes.data() + done, f.bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      EXPECT_EQ(done, f.bytes.size()) << e.path();
      if (fd >= 0) ::close(fd);
    }
    files_.resize(count);
  }

  // The folder made anew: every file a new one, none left that was not saved.
  void RestoreTo(const std::string& folder) const {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const std::string& rel : folders_) fs::create_directories(folder + "/" + rel);
    for (const File& f : files_) {
      const std::string path = folder + "/" + f.name;
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, f.mode);
      ASSERT_GE(fd, 0) << path;
      std::size_t done = 0;
      while (done < f.bytes.size()) {
        const ssize_t n = ::write(fd, f.bytes.data() + done, f.bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::fchmod(fd, f.mode);  // as saved, whatever the umask
      ::close(fd);
      ASSERT_EQ(done, f.bytes.size()) << path;
    }
  }

 private:
  struct File {
    std::string name;
    mode_t mode = 0;
    std::string bytes;
  };
  std::vector<std::string> folders_;  // parents before their children
  std::vector<File> files_;
};

struct RunKind {
  const char* label;
  bool institutional;
  char format;
  bool split;
};

class PrepareKillMatrix : public run::testing::FullPrepareRunFixture {
 protected:
  void SetUp() override {
    FullPrepareRunFixture::SetUp();
    if (HasFatalFailure()) return;
    outgoing = server + "mailbox/outgoing/";
    fs::create_directories(outgoing);
    core::FreeSharedTables();
    Save("pristine");
  }

  const PrepareFamily& Family(const RunKind& k) const { return run::PrepareFamilyOf(k.institutional); }
  static std::string Output(const RunKind& k) { return k.institutional ? "BCTRANS.DAT" : "BSTRANS.DAT"; }

  // The whole server and install folders (the data folder lies in the server folder).
  void Save(const std::string& name) {
    auto& [serverFiles, installFiles] = saved[name];
    serverFiles.Read(server);
    installFiles.Read(install);
  }
  void Restore(const std::string& name) {
    core::FreeSharedTables();
    const auto& [serverFiles, installFiles] = saved.at(name);
    serverFiles.RestoreTo(server);
    installFiles.RestoreTo(install);
  }

  static bool Killed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
  long Steps() const {
    std::ifstream in(root + "/steps");
    long steps = 0;
    in >> steps;
    return steps;
  }

  // The children of a kind's runs and recoveries come from a starter made
  // here, not from this process, which grows with every case. The kind's
  // prepare library is loaded first, so that they find it loaded and do not
  // each load and relocate it again.
  void StartChildren(const RunKind& k) {
    core::FreeSharedTables();
    children.reset();
    std::string error;
    library = platform::DynamicLibrary::load(program, Family(k).libraryName, Family(k).libraryFolder, error);
    ASSERT_TRUE(library.isLoaded()) << error;
    childrenKind = &k;
    children = std::make_unique<platform::testing::ChildStarter>([this](const platform::testing::ChildStarter::Request& r) {
      if (r.what == kRun)
        RunInChild(*childrenKind, r.at);
      else if (r.what == kRunKilledAtRow)
        RunInChild(*childrenKind, 0, r.at);
      else
        RecoverInChild(*childrenKind, r.what == kAnsweredRecovery, r.at);
    });
  }
  int Child(const RunKind& k, long what, long killAt) {
    EXPECT_EQ(childrenKind, &k) << "no children started for " << k.label;
    if (childrenKind != &k) return -1;
    core::FreeSharedTables();
    return children->run(what, killAt);
  }

  // The whole run in a child, killed at the n-th step (0: not killed; the
  // steps are counted into root/steps).
  int RunChild(const RunKind& k, long killAt) { return Child(k, kRun, killAt); }
  // Or killed in the library at the flush of the n-th process row (0: not
  // killed; the rows are counted into root/steps).
  void RunInChild(const RunKind& k, long killAt, long killAtRow = -1) {
    core::FreeSharedTables();
    core::recordsets::testing::KillAfter(killAt);
    if (killAtRow >= 0) {
      g_processTable = Family(k).processTable;
      g_killAtRow = killAtRow;
      code4flushHook(countRowFlush);
    }
    common::TPrepareClaimsRequest request = Request(Family(k), Output(k).c_str(), k.format);
    run::TLocalPrepareClaimsInfo info;
    info.SplitByPayer = k.split;
    const bool ok = Run(Family(k), request, info) && !halted;
    std::ofstream(root + "/steps") << (killAtRow >= 0 ? g_rowFlushes : core::recordsets::testing::CountedChanges());
    _exit(ok ? 0 : 1);
  }

  // The start-up recovery in a child: silent, or asked and answered as the
  // run's user would (Perform Recovery, or Acknowledged when that is all there is).
  int RecoverChild(const RunKind& k, bool ask, long killAt) {
    return Child(k, ask ? kAnsweredRecovery : kSilentRecovery, killAt);
  }
  void RecoverInChild(const RunKind& k, bool ask, long killAt) {
    core::FreeSharedTables();
    core::recordsets::testing::KillAfter(killAt);
    platform::RecordingInteraction answers;
    testing::ScriptedRecoveryHost host(answers);
    host.clicks = {testing::Click::recovery, testing::Click::ignore};
    host.signOn.users = {"DEMO"};
    PrepareRecoveryServices services{answers, host, [](bool) { return 0; }, [] {}};
    const bool ok = RecoverPrepareRun(*c, Family(k), ask, services);
    std::ofstream(root + "/steps") << core::recordsets::testing::CountedChanges();
    _exit(ok ? 0 : 1);
  }
  static constexpr long kRun = 0, kSilentRecovery = 1, kAnsweredRecovery = 2, kRunKilledAtRow = 3;

  void TableRows(const char* alias, const std::set<std::string, std::less<>>& marks, RunState& s) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.OpenMode = dbaccess::TOpenMode::omReadOnly;
    t.Open();
    const DATA4 d = t.DataHandle();
    const int fields = d4numFields(d);
    std::size_t rowSize = 0;
    for (int j = 1; j <= fields; ++j) rowSize += std::strlen(f4name(d4fieldJ(d, j))) + f4len(d4fieldJ(d, j)) + 2;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      std::string row, mark;
      row.reserve(rowSize);
      for (int j = 1; j <= fields; ++j) {
        const FIELD4 f = d4fieldJ(d, j);
        const char* name = f4name(f);
        const char* bytes = f4ptr(f);
        std::string& to = marks.find(std::string_view(name)) != marks.end() ? mark : row;
        to.append(name).append(1, '=');
        if (bytes != nullptr) to.append(bytes, f4len(f));
        to.append(1, '|');
      }
      const std::string key = std::string(alias) + "#" + std::to_string(t.RecNo());
      s.rows[key] = row;
      if (!mark.empty()) s.marks[key] = mark;
    }
    t.Close();
  }

  void FilesUnder(const std::string& folder, const std::string& label, RunState& s) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
      if (e.is_regular_file()) s.files.insert(label + fs::relative(e.path(), folder).string());
  }

  RunState Capture(const RunKind& k) {
    core::FreeSharedTables();
    RunState s;
    // The serial, batch and trace number of a claim the recovery puts back
    // keep what the interrupted run wrote.
    TableRows("BCCLAIM", {"C_SERIAL", "C_BATCH", "C_TRACENO"}, s);
    TableRows("BSCLAIM", {"C_SERIAL", "C_BATCH", "C_TRACENO"}, s);
    TableRows("BCMEDAT", {"M_SERIAL", "M_BATCH"}, s);
    for (const char* alias : {"SUBMIT", "XBCLOG", "XBSLOG"}) TableRows(alias, {}, s);
    FilesUnder(data + "XBCLOG/", "XBCLOG/", s);
    FilesUnder(data + "XBSLOG/", "XBSLOG/", s);
    FilesUnder(outgoing, "split/", s);
    for (const std::string& name : {Output(k), Output(k) + kUnsentFileSuffix})
      if (fs::exists(server + name)) s.files.insert(name);
    for (const char* key : {"LastUB92PrepareLOB", "LastUB92PreparePayerID", "LastUB92PrepareDate", "Last1500PrepareLOB",
                            "Last1500PreparePayerID", "Last1500PrepareDate"})
      s.lastPrepareKeys += platform::readProfileString(server + "KESTR32.INI", "Claim", key, "-") + "|";
    return s;
  }

  // Before the run, apart from its output and split files set aside; the
  // marks of each claim its own from before or after.
  static bool AsBefore(const RunState& now, const RunState& before, const RunState& after) {
    if (now.rows != before.rows || now.lastPrepareKeys != before.lastPrepareKeys) return false;
    for (const auto& [key, mark] : now.marks)
      if (mark != before.marks.at(key) && mark != after.marks.at(key)) return false;
    std::set<std::string> files;
    for (const std::string& f : now.files)
      if (!f.ends_with(kUnsentFileSuffix)) files.insert(f);
    return files == before.files;
  }

  void ExpectBeforeOrAfter(const RunKind& k, const RunState& before, const RunState& after, const std::string& what) {
    const RunState now = Capture(k);
    EXPECT_TRUE(now == after || AsBefore(now, before, after)) << what << ": " << Describe(now);
    EXPECT_FALSE(fs::exists(data + Family(k).recoveryMarker)) << what;
  }

  void KillEveryStep(const RunKind& k) {
    const RunState before = Capture(k);
    StartChildren(k);
    ASSERT_EQ(RunChild(k, 0), 0);
    const long steps = Steps();
    ASSERT_GT(steps, 10);
    const RunState after = Capture(k);
    ASSERT_NE(after, before);
    for (long n = 1; n <= steps; ++n) {
      const std::string at = std::string(k.label) + " killed at step " + std::to_string(n);
      Restore("pristine");
      ASSERT_TRUE(Killed(RunChild(k, n))) << at;
      Save("killed");
      ASSERT_EQ(RecoverChild(k, false, 0), 0) << at;
      ExpectBeforeOrAfter(k, before, after, at + ", silent recovery");
      Restore("killed");
      ASSERT_EQ(RecoverChild(k, true, 0), 0) << at;
      ExpectBeforeOrAfter(k, before, after, at + ", answered recovery");
    }
  }

  // Killed in the library's walk at every process row, with an earlier
  // run's file under the output name: the start's recovery leaves no part
  // of the killed run's output, under any name, and sets aside only what
  // the killed run wrote, so the earlier file stays as it was.
  void KillEveryRow(const RunKind& k) {
    const std::string earlier = "EARLIER RUN'S FILE, NOT SENT YET\r\n";
    // An hour before the run, as such a file would be (a folder put back
    // from its snapshot has new file times).
    const auto ageEarlierFile = [&] {
      const platform::delphi::TDateTime hourAgo = platform::delphi::Now() - 1.0 / 24;  // by the run's own clock
      const auto d = platform::delphi::DecodeDate(hourAgo);
      const auto t = platform::delphi::DecodeTime(hourAgo);
      std::tm local{};
      local.tm_year = d.year - 1900;
      local.tm_mon = d.month - 1;
      local.tm_mday = d.day;
      local.tm_hour = t.hour;
      local.tm_min = t.minute;
      local.tm_sec = t.second;
      local.tm_isdst = -1;
      const timeval old[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
      ::utimes((server + Output(k)).c_str(), old);
    };
    const auto putEarlierFile = [&] {
      std::ofstream(server + Output(k), std::ios::binary) << earlier;
      ageEarlierFile();
    };
    Restore("pristine");
    putEarlierFile();
    // Several rows: the clean claims copied under new numbers.
    {
      const char* header = k.institutional ? "BCCLAIM" : "BSCLAIM";
      std::vector<long> clean;
      dbaccess::TCBTable t;
      t.DataBaseName = core::kMainDataBaseName;
      t.SetFileAlias(header);
      t.Open();
      for (t.GoTop(); !t.Eof(); t.Skip(1))
        if (common::Trim(t.FieldAsString("STATUS")) == "CLN" && common::Trim(t.FieldAsString("LOCATION")) == "CL")
          clean.push_back(t.FieldAsInteger("CLAIM"));
      const CODE4 session = t.EngineHandle();
      t.Close();
      ASSERT_FALSE(clean.empty());
      const core::recordsets::RecordSetContext ctx{session, data, "DEMO", c.get()};
      for (long copy = 1; copy <= 3; ++copy) {
        const long target = 90000 + copy;
        ASSERT_TRUE(k.institutional
                        ? core::recordsets::DuplicateClaimUB92(ctx, clean.front(), target, false, false, false, false)
                        : core::recordsets::DuplicateClaim1500(ctx, clean.front(), target, false, false, false, false))
            << core::recordsets::LastHelperFailure();
      }
      core::FreeSharedTables();
    }
    const RunState before = Capture(k);
    Save("earlier");
    StartChildren(k);
    ASSERT_EQ(Child(k, kRunKilledAtRow, 0), 0);
    const long rows = Steps();
    ASSERT_GE(rows, 3);
    const RunState after = Capture(k);
    const auto partialOutputs = [&] {
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(server)) {
        const std::string name = e.path().filename().string();
        if (name != Output(k) && name.rfind(Output(k), 0) == 0 && !name.ends_with(kUnsentFileSuffix)) left.push_back(name);
      }
      return left;
    };
    for (long n = 1; n <= rows; ++n) {
      const std::string at = std::string(k.label) + " killed at process row " + std::to_string(n);
      Restore("earlier");
      putEarlierFile();
      ASSERT_TRUE(Killed(Child(k, kRunKilledAtRow, n))) << at;
      Save("killed");
      for (const bool ask : {false, true}) {
        const std::string how = at + (ask ? ", answered recovery" : ", silent recovery");
        Restore("killed");
        ageEarlierFile();
        ASSERT_EQ(RecoverChild(k, ask, 0), 0) << how;
        ExpectBeforeOrAfter(k, before, after, how);
        EXPECT_EQ(partialOutputs(), std::vector<std::string>{}) << how;
        std::ifstream in(server + Output(k), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier) << how;
        EXPECT_FALSE(fs::exists(server + Output(k) + kUnsentFileSuffix)) << how;
      }
    }
  }

  // The runs killed where the recovery has most to do: claims marked but
  // the run not logged, and logged but not finished.
  std::vector<long> InterruptedSteps(const RunKind& k) {
    if (RunChild(k, 0) != 0) return {};
    const long steps = Steps();
    std::vector<long> chosen;
    bool markedSeen = false, loggedSeen = false;
    for (long n = 1; n <= steps && !(markedSeen && loggedSeen); ++n) {
      Restore("pristine");
      if (!Killed(RunChild(k, n)) || !fs::exists(data + Family(k).recoveryMarker)) continue;
      const RunState now = Capture(k);
      bool marked = false;
      for (const auto& [key, row] : now.rows) marked = marked || row.find("LOCATION=TR") != std::string::npos;
      const bool logged = now.files.count(std::string(Family(k).logTable) + "/" + Family(k).logPrefix + "250104.001") &&
                          now.rows.count(std::string(Family(k).logTable) + "#1");
      if (logged && !loggedSeen) {
        loggedSeen = true;
        chosen.push_back(n);
      } else if (marked && !logged && !markedSeen) {
        markedSeen = true;
        chosen.push_back(n);
      }
    }
    return chosen;
  }

  void KillEveryRecoveryStep(const RunKind& k) {
    StartChildren(k);
    const std::vector<long> chosen = InterruptedSteps(k);
    ASSERT_EQ(chosen.size(), 2u);
    for (const long n : chosen) {
      Restore("pristine");
      ASSERT_TRUE(Killed(RunChild(k, n)));
      Save("killed");
      ASSERT_EQ(RecoverChild(k, false, 0), 0);
      const long steps = Steps();
      const RunState expected = Capture(k);
      for (long m = 1; m <= steps; ++m) {
        const std::string at = std::string(k.label) + " run killed at " + std::to_string(n) + ", recovery at " +
                               std::to_string(m);
        Restore("killed");
        ASSERT_TRUE(Killed(RecoverChild(k, false, m))) << at;
        ASSERT_EQ(RecoverChild(k, false, 0), 0) << at;
        EXPECT_EQ(Capture(k), expected) << at << ": " << Describe(Capture(k));
      }
    }
  }

  std::string outgoing;
  std::map<std::string, std::pair<FolderSnapshot, FolderSnapshot>> saved;  // server and install folders by name
  const RunKind* childrenKind = nullptr;
  platform::DynamicLibrary library;
  std::unique_ptr<platform::testing::ChildStarter> children;
};

const RunKind kInstitutionalNsf{"institutional NSF", true, 'E', false};
const RunKind kInstitutionalAnsiSplit{"institutional ANSI split", true, 'A', true};
const RunKind kProfessionalNsf{"professional NSF", false, 'E', false};
const RunKind kProfessionalAnsiSplit{"professional ANSI split", false, 'A', true};

TEST_F(PrepareKillMatrix, InstitutionalNsfRunKilledAtEveryStep) { KillEveryStep(kInstitutionalNsf); }
TEST_F(PrepareKillMatrix, InstitutionalAnsiSplitRunKilledAtEveryStep) { KillEveryStep(kInstitutionalAnsiSplit); }
TEST_F(PrepareKillMatrix, ProfessionalNsfRunKilledAtEveryStep) { KillEveryStep(kProfessionalNsf); }
TEST_F(PrepareKillMatrix, ProfessionalAnsiSplitRunKilledAtEveryStep) { KillEveryStep(kProfessionalAnsiSplit); }

TEST_F(PrepareKillMatrix, InstitutionalNsfRunKilledAtEveryRowOfTheLibrary) { KillEveryRow(kInstitutionalNsf); }
TEST_F(PrepareKillMatrix, ProfessionalNsfRunKilledAtEveryRowOfTheLibrary) { KillEveryRow(kProfessionalNsf); }

// One case per kind, so that the two run in shards of their own.
TEST_F(PrepareKillMatrix, AnInstitutionalNsfRecoveryKilledPartWayEndsTheSameWhenStartedAgain) {
  KillEveryRecoveryStep(kInstitutionalNsf);
}
TEST_F(PrepareKillMatrix, AProfessionalAnsiSplitRecoveryKilledPartWayEndsTheSameWhenStartedAgain) {
  KillEveryRecoveryStep(kProfessionalAnsiSplit);
}

}  // namespace
}  // namespace prepare
