// Whole runs over the demo data set with the real prepare libraries, the
// translator and the split program of the build's program folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/text_util.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/clock.h"
#include "platform/engine/include/engine4.h"
#include "platform/profile/profile.h"
#include "platform/testing/test_paths.h"
#include "platform/zip/zip_archive.h"
#include "prepare/run/prepare_recovery_file.h"
#include "prepare/run/prepare_run.h"
#include "prepare/run/tests/full_run_fixture.h"

namespace prepare::run {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct KillCase;

class FullPrepareRun : public testing::FullPrepareRunFixture {
 protected:
  std::string Trace(long claim, char letter) { return "20250104" + std::string(10 - std::to_string(claim).size(), '0') + std::to_string(claim) + letter; }
  void KillAtEveryStep(const KillCase& k);
  std::string Sequence(const PrepareFamily& family);
};

std::string AllLogs(const testing::RecordingPrepareMessages& m) {
  std::string all;
  for (const auto& l : m.logs) all += l + "\n";
  return all;
}

TEST_F(FullPrepareRun, AnInstitutionalNsfRunMarksTheCleanClaimsAndArchivesTheFile) {
  common::TPrepareClaimsRequest request = Request(InstitutionalPrepare(), "BCTRANS.DAT", 'E');
  TLocalPrepareClaimsInfo info;
  const auto before = Claims("BCCLAIM");
  ASSERT_TRUE(Run(InstitutionalPrepare(), request, info)) << AllLogs(messages);
  EXPECT_FALSE(halted);
  EXPECT_GT(request.PreparedCount, 0) << AllLogs(messages);
  const auto after = Claims("BCCLAIM");
  int transmitted = 0;
  for (const auto& [claim, fields] : after) {
    // The demo's own transmitted and paid claims stay as they were.
    if (fields[0] != "TR" || before.at(claim)[0] != "CL") {
      EXPECT_EQ(fields, before.at(claim)) << claim;
      continue;
    }
    ++transmitted;
    EXPECT_FALSE(fields[1].empty());
    EXPECT_EQ(fields[2], Trace(claim, 'U'));
  }
  EXPECT_EQ(transmitted, request.PreparedCount);
  const std::string archive = data + "XBCLOG/BC250104.001";
  std::string entry;
  ASSERT_TRUE(platform::ReadZipMember(archive, "BCTRANS.DAT", "", entry).ok());
  EXPECT_EQ(entry, ReadFile(server + "BCTRANS.DAT"));
  EXPECT_TRUE(fs::exists(data + "XBCLOG/DETAIL/BC250104.D01"));
  EXPECT_TRUE(fs::exists(install + "private/BCPREPPR.DBF"));
  EXPECT_EQ(platform::readProfileString(server + "KESTR32.INI", "Claim", "LastUB92PrepareDate", ""),
            std::to_string(static_cast<int>(platform::delphi::EncodeDate(2025, 1, 4))));
  EXPECT_FALSE(fs::exists(data + "BCPREPPR.CFG"));
}

TEST_F(FullPrepareRun, AProfessionalAnsiRunIsTranslatedAndSplitByPayer) {
  common::TPrepareClaimsRequest request = Request(ProfessionalPrepare(), "BSTRANS.DAT", 'A');
  TLocalPrepareClaimsInfo info;
  info.SplitByPayer = true;
  const auto before = Claims("BSCLAIM");
  ASSERT_TRUE(Run(ProfessionalPrepare(), request, info)) << AllLogs(messages);
  EXPECT_GT(request.PreparedCount, 0) << AllLogs(messages);
  const std::string x12 = ReadFile(server + "BSTRANS.DAT");
  EXPECT_EQ(x12.rfind("ISA*", 0), 0u) << x12.substr(0, 200);
  // A test run's interchange is a test interchange.
  EXPECT_NE(x12.substr(0, x12.find('~')).find("*0*T*:"), std::string::npos) << x12.substr(0, 120);
  EXPECT_TRUE(fs::exists(server + "SAVENSFH.DAT"));
  int parts = 0;
  for (const auto& file : fs::directory_iterator(server + "mailbox/outgoing"))
    parts += file.path().extension() == ".837P" ? 1 : 0;
  EXPECT_GT(parts, 0);
  int transmitted = 0;
  for (const auto& [claim, fields] : Claims("BSCLAIM"))
    if (fields[0] == "TR" && before.at(claim)[0] == "CL") {
      ++transmitted;
      EXPECT_EQ(fields[2], Trace(claim, 'H'));
    }
  EXPECT_EQ(transmitted, request.PreparedCount);
  std::string entry;
  ASSERT_TRUE(platform::ReadZipMember(data + "XBSLOG/BS250104.001", "BSTRANS.DAT", "", entry).ok());
  EXPECT_EQ(entry, x12);
}

struct PeerCase {
  bool institutional;
  bool peerHoldsAClaim;
};

class MarksBesideAnotherWorkstation : public FullPrepareRun, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(MarksBesideAnotherWorkstation, EveryPreparedClaimIsMarkedAndLeftUnlocked) {
  const PrepareFamily& family = GetParam().institutional ? InstitutionalPrepare() : ProfessionalPrepare();
  const char* table = GetParam().institutional ? "BCCLAIM" : "BSCLAIM";
  // The other workstation: a context of its own, the table opened shared.
  const CODE4 peer = code4initP();
  const DATA4 peerClaims = d4open(peer, (data + table).c_str());
  ASSERT_NE(peerClaims, DATA4{0});
  const FIELD4 location = d4field(peerClaims, "LOCATION"), number = d4field(peerClaims, "CLAIM");
  long held = 0;
  for (int rc = d4top(peerClaims); rc == 0 && !d4eof(peerClaims) && held == 0; rc = d4skip(peerClaims, 1))
    if (common::Trim(f4str(location)) != "CL") held = d4recNo(peerClaims);
  ASSERT_GT(held, 0);
  if (GetParam().peerHoldsAClaim) ASSERT_EQ(d4lock(peerClaims, held), 0);
  const auto before = Claims(table);

  common::TPrepareClaimsRequest request = Request(family, GetParam().institutional ? "BCTRANS.DAT" : "BSTRANS.DAT", 'E');
  TLocalPrepareClaimsInfo info;
  ASSERT_TRUE(Run(family, request, info)) << AllLogs(messages);
  EXPECT_FALSE(halted);
  ASSERT_GT(request.PreparedCount, 0) << AllLogs(messages);
  std::vector<long> marked;
  for (const auto& [claim, fields] : Claims(table))
    if (fields[0] == "TR" && before.at(claim)[0] == "CL") {
      EXPECT_EQ(fields[2], Trace(claim, family.traceLetter)) << claim;
      marked.push_back(claim);
    } else {
      EXPECT_EQ(fields, before.at(claim)) << claim;
    }
  EXPECT_EQ(static_cast<long>(marked.size()), request.PreparedCount);

  // The run keeps no lock on the claims it marked.
  d4unlock(peerClaims);
  std::size_t locked = 0;
  for (int rc = d4top(peerClaims); rc == 0 && !d4eof(peerClaims); rc = d4skip(peerClaims, 1))
    if (std::find(marked.begin(), marked.end(), f4long(number)) != marked.end()) {
      EXPECT_EQ(d4lock(peerClaims, d4recNo(peerClaims)), 0) << f4long(number);
      ++locked;
    }
  EXPECT_EQ(locked, marked.size());
  code4initUndo(peer);
}

// Every claim the run prepared is marked and left unlocked, whether or not
// another workstation holds a claim outside the run.
INSTANTIATE_TEST_SUITE_P(BothKinds, MarksBesideAnotherWorkstation,
                         ::testing::Values(PeerCase{true, false}, PeerCase{true, true}, PeerCase{false, false},
                                           PeerCase{false, true}),
                         [](const ::testing::TestParamInfo<PeerCase>& p) {
                           return std::string(p.param.institutional ? "Institutional" : "Professional") +
                                  (p.param.peerHoldsAClaim ? "AClaimHeldElsewhere" : "NoOtherLock");
                         });

// A run whose translation or split fails sends nothing: the claims stay CL,
// no payer file is left in the outgoing folder, and the next run gets the
// same serial and file sequence.
TEST_F(FullPrepareRun, AFailedTranslationOrSplitKeepsTheSerialAndLeavesNothingToSend) {
  const auto sequence = [&] { return Sequence(ProfessionalPrepare()); };
  const auto payerFiles = [&] {
    int n = 0;
    std::error_code ec;
    for (const auto& file : fs::directory_iterator(server + "mailbox/outgoing", ec))
      n += file.path().extension() == ".837P" ? 1 : 0;
    return n;
  };
  const std::string divide = program + "DIVIDE37";
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* message;
  } cases[] = {
      {"translation", [&] { c->settings.Default1500PrepareAnsiCommand = "NOXLATE"; },
       "Unable to generate the ANSI-837 format EMC file (Exit Code = 98). "},
      {"split part way",
       [&] {
         c->settings.Default1500PrepareAnsiCommand = "XLATE37H";
         fs::remove(divide);
         { std::ofstream(divide) << "#!/bin/sh\necho part > \"$2/PAYER1.837P\"\nexit 4\n"; }
         fs::permissions(divide, fs::perms::owner_all);
       },
       "Unable to split the ANSI-837 output file by payer (Exit Code = 4). "},
  };
  const std::string start = sequence();
  const auto before = Claims("BSCLAIM");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    k.arrange();
    messages = {};
    messages.progress = &progress;
    common::TPrepareClaimsRequest request = Request(ProfessionalPrepare(), "BSTRANS.DAT", 'A');
    TLocalPrepareClaimsInfo info;
    info.SplitByPayer = true;
    EXPECT_FALSE(Run(ProfessionalPrepare(), request, info));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().text.rfind(k.message, 0), 0u) << messages.messages.back().text;
    EXPECT_EQ(sequence(), start);
    EXPECT_EQ(Claims("BSCLAIM"), before);
    EXPECT_FALSE(fs::exists(server + "BSTRANS.DAT"));
    EXPECT_EQ(payerFiles(), 0);
    EXPECT_FALSE(fs::exists(data + "BSPREPPR.CFG"));
  }
  // The next run that succeeds moves the sequence on once.
  c->settings.Default1500PrepareAnsiCommand = "XLATE37H";
  fs::remove(divide);
  fs::create_symlink(std::string(kestr::testing::kBinFolder) + "DIVIDE37", divide);
  messages = {};
  messages.progress = &progress;
  common::TPrepareClaimsRequest request = Request(ProfessionalPrepare(), "BSTRANS.DAT", 'A');
  TLocalPrepareClaimsInfo info;
  info.SplitByPayer = true;
  ASSERT_TRUE(Run(ProfessionalPrepare(), request, info)) << AllLogs(messages);
  EXPECT_NE(sequence(), start);
  EXPECT_GT(payerFiles(), 0);
}

// Killed at every row change and file step of a whole run, the run leaves
// either nothing, or its marker with what the recovery needs: the serial and
// file sequence the run started from, once a claim is marked or the log row
// is written the log file name, and while claims are marked but the run is
// not logged, the process table.
struct KillCase {
  const PrepareFamily* family;
  const char* claims;      // the claim table
  const char* output;
  char format;
  bool split;
  const char* prepareType;
  const char* logTable;
  const char* logName;
};

// Kills a whole run at each of its row changes and file steps in turn.
void FullPrepareRun::KillAtEveryStep(const KillCase& k) {
  namespace fs = std::filesystem;
  const auto before = Claims(k.claims);
  const std::string startSequence = Sequence(*k.family);
  core::FreeSharedTables();
  const std::string snapshot = root + "/snapshot-" + k.prepareType + "/";
  fs::create_directories(snapshot);
  fs::copy(server, snapshot + "server", fs::copy_options::recursive);
  fs::copy(install, snapshot + "install", fs::copy_options::recursive);
  const auto restore = [&] {
    core::FreeSharedTables();
    fs::remove_all(server);
    fs::remove_all(install);
    fs::copy(snapshot + "server", server, fs::copy_options::recursive);
    fs::copy(snapshot + "install", install, fs::copy_options::recursive);
  };
  // The child's run; killAt 0 counts the steps of a whole run instead.
  const auto runChild = [&](long killAt) {
    const pid_t child = fork();
    if (child == 0) {
      core::recordsets::testing::KillAfter(killAt);
      common::TPrepareClaimsRequest request = Request(*k.family, k.output, k.format);
      TLocalPrepareClaimsInfo info;
      info.SplitByPayer = k.split;
      const bool ok = Run(*k.family, request, info);
      std::ofstream(root + "/steps") << core::recordsets::testing::CountedChanges();
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  };
  ASSERT_EQ(runChild(0), 0);
  const long steps = std::stol(ReadFile(root + "/steps"));
  ASSERT_GT(steps, 10);
  const auto after = Claims(k.claims);
  const std::string endSequence = Sequence(*k.family);
  ASSERT_NE(endSequence, startSequence);
  // The demo logs runs of its own; the run adds at most one row.
  const auto logRowCount = [&] {
    dbaccess::TCBTable log;
    log.DataBaseName = core::kMainDataBaseName;
    log.SetFileAlias(k.logTable);
    log.Open();
    const int rows = log.RecCount();
    log.Close();
    return rows;
  };
  restore();
  const int demoLogRows = logRowCount();

  for (long n = 1; n <= steps; ++n) {
    SCOPED_TRACE("killed at step " + std::to_string(n));
    restore();
    const int status = runChild(n);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const auto now = Claims(k.claims);
    int marked = 0;
    for (const auto& [claim, fields] : now) {
      ASSERT_TRUE(fields == before.at(claim) || fields == after.at(claim)) << claim;
      marked += fields != before.at(claim) ? 1 : 0;
    }
    const int logRows = logRowCount() - demoLogRows;
    const std::string sequence = Sequence(*k.family);
    EXPECT_TRUE(sequence == startSequence || sequence == endSequence) << sequence;
    const std::string marker = data + k.family->recoveryMarker;
    if (!fs::exists(marker)) {
      // Not started, or finished: all or nothing.
      EXPECT_TRUE((marked == 0 && logRows == 0 && sequence == startSequence) ||
                  (marked > 0 && logRows == 1 && sequence == endSequence));
      continue;
    }
    const auto key = [&](const char* name) { return platform::readProfileString(marker, kRecoverySection, name, ""); };
    EXPECT_EQ(key("PrepareType"), k.prepareType);
    EXPECT_EQ(key("SerialNo"), "1");
    EXPECT_EQ(key("FileSeq"), k.family->keepsFileSequence ? "1" : "0");
    // The sequence has moved on only for a file that was whole.
    if (sequence != startSequence) {
      EXPECT_TRUE(fs::exists(server + k.output));
    }
    if (marked > 0 || logRows > 0) {
      EXPECT_EQ(key("TransmitLogFileName"), k.logName);
    }
    // Marked but not logged: the process table tells which rows were sent.
    if (marked > 0 && logRows == 0) {
      EXPECT_TRUE(fs::exists(data + k.family->processTable + std::string(".DBF")));
    }
  }
}

// S_SERIAL/S_FILESEQ of the kind's default submitter.
std::string FullPrepareRun::Sequence(const PrepareFamily& family) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("SUBMIT");
  t.Open();
  t.SetTag("BY_TYLOBPY");
  const std::string value = t.Seek(std::string(1, family.submitterType) + std::string(12, ' '))
                                ? common::Trim(t.FieldAsString("S_SERIAL")) + "/" +
                                      common::Trim(t.FieldAsString("S_FILESEQ"))
                                : "?";
  t.Close();
  return value;
}

TEST_F(FullPrepareRun, KilledAtAnyStepTheMarkerCarriesWhatTheRecoveryNeeds) {
  const KillCase cases[] = {
      {&InstitutionalPrepare(), "BCCLAIM", "BCTRANS.DAT", 'E', false, "UB92", "XBCLOG", "BC250104.001"},
      // Translated and split: the serial moves on only after both.
      {&ProfessionalPrepare(), "BSCLAIM", "BSTRANS.DAT", 'A', true, "1500", "XBSLOG", "BS250104.001"},
  };
  for (const KillCase& k : cases) {
    SCOPED_TRACE(k.prepareType);
    KillAtEveryStep(k);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace prepare::run
