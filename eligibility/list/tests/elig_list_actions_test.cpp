/*
 * Runs the list's actions on single requests and in bulk against real request and line tables, and
 * reads the results back from those tables. The fixture's setup gives the actions the same open
 * header table that the helpers read, so each helper repositions that table. Filter texts are run
 * through the engine's own query to see which requests they pass. For locking, a forked process
 * holds records so that the actions meet a real conflict.
 */
#include "eligibility/list/elig_list_actions.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "eligibility/library/process_table.h"
#include "eligibility/list/elig_list_filter.h"
#include "outside/rwtbxelg/tests/eligibility_fixture.h"

namespace eligibility::list {
namespace {

using rwtbxelg::testing::EligibilityInstallation;

// Another station: a child process on its own engine session holding
// record locks on the request table until the test lets it go.
class LockHolder {
 public:
  // Two pipes keep the processes in step: the child reports on the first whether it got the locks,
  // then waits on the second until the parent closes it. The constructor returns only after that
  // report, so held() is final by then. If a pipe cannot be made, held() stays false.
  LockHolder(const std::string& table, std::vector<long> records) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // The child must drop its own copy of the write end; while that was open, its read below
      // would never see the end of the pipe and the child would not exit.
      close(release[1]);
      // The child opens its own session, so its locks compete with the parent's instead of
      // counting as the same user's.
      const CODE4 c = code4initP();
      const DATA4 d = d4open(c, table.c_str());
      bool ok = d != 0;
      for (long r : records) ok = ok && d4lock(d, r) == 0;
      char b = ok ? 'y' : 'n';
      if (write(ready[1], &b, 1) != 1) _exit(1);
      while (read(release[0], &b, 1) > 0) {
      }
      // Leaves without running the exit handlers and destructors copied from the test process.
      _exit(0);
    }
    // With the parent's write end closed, a child that dies before reporting makes the read return
    // 0 instead of blocking.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char b = 0;
    held_ = read(ready[0], &b, 1) == 1 && b == 'y';
    close(ready[0]);
  }
  ~LockHolder() {
    // Closing the pipe is what lets the child go, so it must come before the wait. Once waitpid
    // returns, the child has ended and its locks are gone.
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// Answers a bulk run from set values and keeps each progress text.
class Host : public BulkRunHost {
 public:
  void Progress(int done, int total) override { texts.push_back(ProgressText(done, total)); }
  bool TakeAbortRequest() override {
    // The abort request is tied to the number of progress texts so far: with escapeAt 1 it comes
    // once one text has been shown. The default of -1 never matches.
    const bool r = escapeAt == static_cast<int>(texts.size());
    return r;
  }
  bool ConfirmAbort() override {
    ++asked;
    return yes;
  }
  std::vector<std::string> texts;
  int escapeAt = -1, asked = 0;
  bool yes = true;
};

class EligListActionsTest : public ::testing::Test {
 protected:
  EligListActionsTest() {
    setup_.kind = &document::InstitutionalRequests();
    setup_.records = {site_.session(), site_.dataDir(), "TESTER", nullptr};
    setup_.header = site_.requests();
    setup_.modifyRight = setup_.deleteRight = true;
    setup_.log = [this](std::string_view t) { log_.emplace_back(t); };
  }
  std::string table() const {
    return site_.dataDir() + EligibilityRequestTableName(true) + ".DBF";
  }
  // Seek moves the shared header table to the request, and the field is then read from that record
  // without its trailing blanks. A request that is not found gives "<gone>".
  std::string field(long request, const char* name) {
    EligRequestActions a(setup_);
    if (!a.Seek(request)) return "<gone>";
    std::string s = f4str(d4field(site_.requests(), name));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The live lines of a request.
  std::size_t lines(long request) {
    const DATA4 d = site_.lines();
    // Drops buffered records so that the count sees what the actions wrote.
    d4refresh(d);
    std::size_t n = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
      n += d4deleted(d) == 0 && static_cast<long>(f4double(d4field(d, "EL_REQNUM"))) == request;
    return n;
  }
  // The request numbers the list's filter passes, by the engine's query.
  std::set<long> passing(const std::string& filter) {
    // Collects the numbers in a set, so the tests depend on which rows pass and not on their
    // order.
    std::set<long> out;
    const RELATE4 r = relate4init(site_.requests());
    EXPECT_EQ(relate4querySet(r, filter.c_str()), 0) << filter;
    for (int rc = relate4top(r); rc == 0; rc = relate4skip(r, 1))
      out.insert(static_cast<long>(f4long(d4field(site_.requests(), "E_REQNUM"))));
    // The 0 keeps the request table open, as the fixture goes on using it.
    relate4free(r, 0);
    return out;
  }

  // Declared before the setup, which takes its session and header table from it, so it is
  // destroyed after the setup.
  EligibilityInstallation site_{true};
  EligActionSetup setup_;
  std::vector<std::string> log_;
};

TEST_F(EligListActionsTest, QuotedValuesListExactlyTheirRows) {
  site_.AddRequest(1, {{"E_PTLNAME", "O'BRIEN"}, {"E_PTFNAME", "PAT"}, {"E_ISID01", "A'B\"C"}});
  site_.AddRequest(2, {{"E_PTLNAME", "OBRIEN"}, {"E_ISID01", "AB"}});
  site_.AddRequest(3, {{"E_PTLNAME", "O'BRIEN"}, {"E_LOCATION", "TR"}});
  // Writes the new records out before the query reads the table.
  d4flush(site_.requests());
  EligListFilterInput in;
  in.advanced.fromName = in.advanced.thruName = "O'BRIEN";
  EXPECT_EQ(passing(EligListFilterExpression(in)), (std::set<long>{1}));
  in.advanced = {};
  in.advanced.payerId = "A'B\"C";
  EXPECT_EQ(passing(EligListFilterExpression(in)), (std::set<long>{1}));
  in.advanced.invert = true;
  // Inverting turns round only the payer term. Request 3 does not match that payer either, but it
  // is TR and the location still applies.
  EXPECT_EQ(passing(EligListFilterExpression(in)), (std::set<long>{2}));
  in.advanced = {};
  in.advanced.patientPcn = "PCN";
  EXPECT_EQ(passing(EligListFilterExpression(in)), (std::set<long>{1, 2}));
}

// Walks request 1 through CLN, HLD and UNP. A release leads to UNP and not back to the status
// before the hold, so CLN is lost.
TEST_F(EligListActionsTest, HoldReleaseAndReactivate) {
  site_.AddRequest(1, {{"E_STATUS", "CLN"}});
  site_.AddRequest(2, {{"E_LOCATION", "TR"}, {"E_TRACENO", "T1"}, {"E_PROCDATE", "20240301"},
                       {"E_RESPRPT", "R1.271"}});
  EligRequestActions a(setup_);
  EXPECT_EQ(a.Hold(1, false, ""), StepResult::NotEligible) << "release needs a held request";
  EXPECT_EQ(a.Hold(1, true, ""), StepResult::Done);
  EXPECT_EQ(field(1, "E_STATUS"), "HLD");
  EXPECT_EQ(a.Hold(1, true, ""), StepResult::NotEligible);
  EXPECT_EQ(a.Hold(1, false, ""), StepResult::Done);
  EXPECT_EQ(field(1, "E_STATUS"), "UNP");
  EXPECT_EQ(a.Hold(2, true, ""), StepResult::NotEligible) << "a sent request is not holdable";
  // Request 1 has not been sent, so there is nothing to reactivate.
  EXPECT_EQ(a.Reactivate(1, ""), StepResult::NotEligible);
  EXPECT_EQ(a.Reactivate(2, ""), StepResult::Done);
  // Reactivating empties the trace number, process date and response name, then returns the
  // request to EL as UNP.
  for (const char* f : {"E_TRACENO", "E_PROCDATE", "E_RESPRPT"}) EXPECT_EQ(field(2, f), "") << f;
  EXPECT_EQ(field(2, "E_LOCATION"), "EL");
  EXPECT_EQ(field(2, "E_STATUS"), "UNP");
  EXPECT_EQ(a.Hold(9, true, ""), StepResult::Gone);
}

TEST_F(EligListActionsTest, DeleteRemovesTheLinesAndCopyKeepsTheSource) {
  site_.AddRequest(1);
  site_.AddLine(1, 1, {{"EL_SVTYPE", "30"}});
  site_.AddLine(1, 2, {{"EL_SVTYPE", "1"}});
  d4flush(site_.requests());
  d4flush(site_.lines());
  EligRequestActions a(setup_);
  long target = 0;
  // The new number comes from the callback, and the copy takes both lines with it under request 5.
  ASSERT_EQ(a.Copy(1, [] { return 5L; }, target), StepResult::Done);
  EXPECT_EQ(target, 5);
  EXPECT_EQ(field(5, "E_STATUS"), "UNP");
  EXPECT_EQ(lines(5), 2u);
  ASSERT_EQ(a.Delete(1, "Eligibility Request"), StepResult::Done);
  EXPECT_EQ(field(1, "E_STATUS"), "<gone>");
  EXPECT_EQ(lines(1), 0u);
  // The copy's lines carry their own request number, so deleting the source leaves them alone.
  EXPECT_EQ(lines(5), 2u);
  setup_.deleteRight = false;
  EXPECT_EQ(EligRequestActions(setup_).Delete(5, ""), StepResult::NotEligible);
}

TEST_F(EligListActionsTest, BulkRunsSkipLockedRequestsAndStopOnEscape) {
  CheckedRequests checked;
  std::vector<long> recs;
  for (long n = 1; n <= 4; ++n) {
    // Locks go by record number, not request number, so the record numbers are kept. recs[1]
    // belongs to request 2.
    recs.push_back(site_.AddRequest(n, {{"E_STATUS", "CLN"}}));
    checked.Check({static_cast<std::int32_t>(n), "EL", "CLN", "", "", ""});
  }
  d4flush(site_.requests());
  EligRequestActions a(setup_);
  {
    LockHolder other(table(), {recs[1]});
    ASSERT_TRUE(other.held());
    Host host;
    const BulkResult r = RunBulk(checked, [&](long n) { return a.Hold(n, true, ""); }, host);
    // The locked request is skipped and the run goes on. It still counts as processed, so the last
    // text reads 4 of 4.
    EXPECT_EQ(r.done, 3);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(host.texts.back(), "Processed 4 of 4 requests ...");
    EXPECT_EQ(field(2, "E_STATUS"), "CLN");
    // The held request cannot be copied either, and takes no number.
    int taken = 0;
    long target = 0;
    // The lock is tried before a number is asked for, so a refused copy uses none up.
    EXPECT_EQ(a.Copy(2, [&] { return ++taken, 9L; }, target), StepResult::Locked);
    EXPECT_EQ(taken, 0);
  }
  EXPECT_EQ(field(1, "E_STATUS"), "HLD");
  Host host;
  host.escapeAt = 1;
  const BulkResult r = RunBulk(checked, [&](long n) { return a.Hold(n, false, ""); }, host);
  EXPECT_TRUE(r.aborted);
  EXPECT_EQ(host.asked, 1);
  // The run stops after request 1, so request 3 is still held.
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(field(3, "E_STATUS"), "HLD");
  // Clearing the texts lets the count reach 1 again. This time the question is answered no, so the
  // run goes on to its end and does not ask again.
  host.texts.clear();
  host.yes = false;
  host.asked = 0;
  const BulkResult all = RunBulk(checked, [&](long n) { return a.Hold(n, false, ""); }, host);
  EXPECT_FALSE(all.aborted);
  EXPECT_EQ(host.asked, 1);
}

TEST_F(EligListActionsTest, UngeneratedQuickRequestIsHeldAndLogged) {
  site_.AddRequest(1, {{"E_STATUS", "CLN"}});
  EligRequestActions a(setup_);
  EXPECT_EQ(a.HoldUngenerated(1), StepResult::Done);
  EXPECT_EQ(field(1, "E_STATUS"), "HLD");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("held"), std::string::npos);
  EXPECT_EQ(a.ClearResponseName(1, ""), StepResult::Done);
}

}  // namespace
}  // namespace eligibility::list
