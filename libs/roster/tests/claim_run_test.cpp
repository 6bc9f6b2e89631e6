#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "libs/roster/claim_run.h"
#include "libs/roster/tests/roster_fixture.h"
#include "platform/interaction/recording_interaction.h"

namespace roster {
namespace {

using testing::Fields;
using testing::RosterDataFolder;

struct RunResult {
  int code;
  int generated;
  double generatedAmount;
  int rejected;
  double rejectedAmount;
};

RunResult run(RosterDataFolder& data, int rosterNumber, DATA4 handle = 0) {
  auto request = data.Request(rosterNumber, handle);
  const int code = GenerateRosterClaims(request, {});
  return {code, request.ClaimsGenerated, request.AmountGenerated, request.LinesRejected, request.AmountRejected};
}

// Undeleted rows of a table.
std::vector<Fields> live(RosterDataFolder& data, const std::string& table) {
  d4refresh(data.table(table));
  std::vector<Fields> rows;
  for (auto& row : testing::TableRows(data.session(), data.table(table)))
    if (row["*DELETED"] == "0") rows.push_back(row);
  return rows;
}

std::vector<std::string> errorTexts(RosterDataFolder& data) {
  std::vector<std::string> texts;
  for (auto& row : live(data, "BSROSTLN")) texts.push_back(row["RL_ERRMSG"]);
  return texts;
}

// Every table row for row as before; rows added since are all deleted.
void ExpectClaimTablesAsBefore(const std::map<std::string, std::vector<Fields>>& before,
                               const std::map<std::string, std::vector<Fields>>& after) {
  for (const auto& [table, rows] : before) {
    const auto& now = after.at(table);
    ASSERT_GE(now.size(), rows.size()) << table;
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(now[i], rows[i]) << table << " row " << i + 1;
    for (std::size_t i = rows.size(); i < now.size(); ++i)
      EXPECT_EQ(now[i].at("*DELETED"), "1") << table << " row " << i + 1 << " remains";
  }
}

class ScopedFaults {
 public:
  explicit ScopedFaults(RosterWriteFaultHook hook) { SetRosterWriteFaultHook(std::move(hook)); }
  ~ScopedFaults() { SetRosterWriteFaultHook({}); }
};

TEST(RosterClaimRun, OutcomesOfTheRun) {
  const struct Case {
    const char* name;
    std::function<void(RosterDataFolder&)> setUp;
    int code;
    int generated;
    double generatedAmount;
    int rejected;
    double rejectedAmount;
    int claimsLeft;
    std::vector<std::string> errors;
  } cases[] = {
      {"empty roster", [](RosterDataFolder& d) { d.AddStandardRoster(1, "I", 0); }, 0, 0, 0, 0, 0, 0, {}},
      {"three lines", [](RosterDataFolder& d) { d.AddStandardRoster(1, "I", 3); }, 0, 3, 75, 0, 0, 3, {"", "", ""}},
      {"duplicate inside the run",
       [](RosterDataFolder& d) {
         d.AddStandardRoster(1, "I", 1);
         d.AddLine(1, 2, "PCN1");
       },
       13, 0, 0, 1, 25, 0, {"", "Duplicate claim"}},
      {"two rejects against the claim list",
       [](RosterDataFolder& d) {
         d.AddStandardRoster(2, "I", 2);
         RosterDataFolder* self = &d;
         ASSERT_EQ(run(*self, 2).code, 0);
         d.AddStandardRoster(1, "I", 2);
       },
       13, 0, 0, 2, 50, 2, {"", "", "Duplicate claim", "Duplicate claim"}},
      {"a deleted claim is no duplicate",
       [](RosterDataFolder& d) {
         d.AddStandardRoster(1, "I", 1);
         d.Add("BSCLAIM", {{"CLAIM", "7"}, {"STATUS", "DEL"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"},
                           {"C_PAYER_I", "MEDICARE"}, {"C_BILLPROV", "PRV123"}, {"C_PCN", "PCN1"},
                           {"C_SERVFROM", "20230615"}, {"C_SERVTHRU", "20230615"}, {"C_TOTCHGS", "25"}});
       },
       0, 1, 25, 0, 0, 2, {""}},
      {"no claim number after four claims",
       [](RosterDataFolder& d) {
         d.AddStandardRoster(1, "I", 5);
         const DATA4 u = d.table("UTILMAST");
         d4top(u);
         d4lock(u, 1);
         f4assignDouble(d4field(u, "ID_7"), 2147483643.0);
         d4unlock(u);
       },
       10, 0, 0, 0, 0, 0, {"", "", "", "", ""}},
      {"missing header", [](RosterDataFolder& d) { d.AddStandardRoster(1, "I", 2); }, 6, 0, 0, 0, 0, 0, {"", ""}},
      {"provider not on file",
       [](RosterDataFolder& d) { d.AddStandardRoster(1, "I", 1, {{"R_PROVSEQ", "99"}}); }, 7, 0, 0, 0, 0, 0, {""}},
      {"provider of another LOB",
       [](RosterDataFolder& d) { d.AddStandardRoster(1, "I", 1, {{"R_PROVID", "OTHER"}}); }, 7, 0, 0, 0, 0, 0,
       {""}},
      {"payer not on file",
       [](RosterDataFolder& d) { d.AddStandardRoster(1, "I", 1, {{"R_PAYERID", "NOPAYER"}}); }, 8, 0, 0, 0, 0, 0,
       {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RosterDataFolder data;
    c.setUp(data);
    const int rosterNumber = std::string(c.name) == "missing header" ? 3 : 1;
    const auto before = data.ClaimTables();
    const RunResult r = run(data, rosterNumber);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.generated, c.generated);
    EXPECT_DOUBLE_EQ(r.generatedAmount, c.generatedAmount);
    EXPECT_EQ(r.rejected, c.rejected);
    EXPECT_DOUBLE_EQ(r.rejectedAmount, c.rejectedAmount);
    EXPECT_EQ(live(data, "BSCLAIM").size(), static_cast<std::size_t>(c.claimsLeft));
    EXPECT_EQ(errorTexts(data), c.errors);
    EXPECT_EQ(code4errorCode(data.session(), -5), 0);
    if (c.code != 0) ExpectClaimTablesAsBefore(before, data.ClaimTables());
  }
}

TEST(RosterClaimRun, SuccessMarksTheRosterAndLeavesTheCallersHandle) {
  RosterDataFolder data;
  data.AddStandardRoster(4, "P", 0);
  data.AddStandardRoster(1, "P", 2);
  const DATA4 roster = data.table("BSROSTER");
  d4tagSelect(roster, d4tag(roster, "ROST_ALL"));
  ASSERT_EQ(d4seekDouble(roster, 1), 0);
  const long rec = d4recNo(roster);
  ASSERT_EQ(d4lock(roster, rec), 0);
  const RunResult r = run(data, 1, roster);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(d4recNo(roster), rec);
  EXPECT_EQ(d4tagSelected(roster), d4tag(roster, "ROST_ALL"));
  EXPECT_EQ(d4lockTest(roster, rec), 1);
  EXPECT_EQ(code4errorCode(data.session(), -5), 0);
  d4unlock(roster);
  d4refreshRecord(roster);
  auto headers = testing::TableRows(data.session(), roster);
  EXPECT_EQ(headers[1]["R_LOCATION"], "GR");
  EXPECT_EQ(headers[1]["R_PROCESS"], "20231001");
  EXPECT_EQ(headers[1]["R_TOTCNT"], "2");
  EXPECT_EQ(headers[1]["R_TOTCHG"], "50.00");
  EXPECT_EQ(headers[0]["R_LOCATION"], "RL");
}

// Every undeleted line once, in line order, whatever its number.
TEST(RosterClaimRun, EveryLineOnceInLineOrder) {
  RosterDataFolder data;
  data.AddStandardRoster(1, "I", 0);
  data.AddLine(1, 4, "PCN4");
  data.AddLine(1, 1, "PCN1A");
  data.AddLine(1, 2, "PCN2");
  data.AddLine(1, 1, "PCN1B");
  data.AddLine(1, 0, "PCN0");
  data.AddLine(1, 20000, "PCNBIG");
  const long gone = data.AddLine(1, 3, "PCNGONE");
  d4go(data.table("BSROSTLN"), gone);
  d4lock(data.table("BSROSTLN"), gone);
  d4delete(data.table("BSROSTLN"));
  d4unlock(data.table("BSROSTLN"));
  const RunResult r = run(data, 1);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.generated, 6);
  std::vector<std::string> pcns;
  for (auto& claim : live(data, "BSCLAIM")) pcns.push_back(claim["C_PCN"]);
  EXPECT_EQ(pcns, (std::vector<std::string>{"PCN0", "PCN1A", "PCN1B", "PCN2", "PCN4", "PCNBIG"}));
}

TEST(RosterClaimRun, CentralFluQuestionOncePerInfluenzaRoster) {
  const struct {
    const char* type;
    const char* control;
    int questions;
    platform::Button defaultButton;
  } cases[] = {
      {"I", "Needs_Central_Flu_Biller_Prompt=YES\n", 1, platform::Button::no},
      {"I", "Needs_Central_Flu_Biller_Prompt=YES\nCentral_Flu_Biller_Default=YES\n", 1, platform::Button::yes},
      {"P", "Needs_Central_Flu_Biller_Prompt=YES\n", 0, platform::Button::no},
      {"I", "Central_Flu_Biller_Default=YES\n", 0, platform::Button::no},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.control);
    RosterDataFolder data;
    data.Write("BSRSTER.CTL", c.control);
    data.AddStandardRoster(1, c.type, 3);
    platform::RecordingInteraction recording;
    platform::ScopedInteraction scoped(recording);
    EXPECT_EQ(run(data, 1).code, 0);
    ASSERT_EQ(recording.calls().size(), static_cast<std::size_t>(c.questions));
    if (c.questions == 0) continue;
    const auto& call = recording.calls()[0];
    EXPECT_EQ(call.type, platform::RecordedCall::Type::confirm);
    EXPECT_EQ(call.caption, "Central Flu Biller Designation");
    EXPECT_EQ(call.text, "Is this a Central Flu Biller roster?");
    EXPECT_EQ(call.kind, platform::MessageKind::confirmation);
    EXPECT_EQ(call.buttons, platform::kYesNo);
    EXPECT_EQ(call.defaultButton, c.defaultButton);
  }
}

// A claim another workstation moved out of the claim list meanwhile cannot
// be taken back: the reversal fails instead of reporting nothing left.
TEST(RosterClaimRun, ReversalCountsAgainstTheRunsList) {
  RosterDataFolder data;
  data.AddStandardRoster(1, "I", 2);
  int roster_line_locks = 0;
  ScopedFaults faults([&](std::string_view step, std::string_view table) {
    if (step != "lock" || table != "BSROSTLN") return true;
    if (++roster_line_locks < 2) return true;
    const DATA4 claims = data.table("BSCLAIM");
    d4refresh(claims);
    d4tagSelect(claims, 0);
    d4top(claims);
    d4lock(claims, d4recNo(claims));
    f4assign(d4field(claims, "LOCATION"), "TR");
    d4unlock(claims);
    return false;
  });
  EXPECT_EQ(run(data, 1).code, kRosterReverseFailed);
  const auto claims = live(data, "BSCLAIM");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0].at("LOCATION"), "TR");
}

// The steps of a good three-line run, then a failure at each of them.
TEST(RosterClaimRun, FailureAtEveryAppendAndLockLeavesNothing) {
  std::vector<std::string> steps;
  {
    RosterDataFolder data;
    data.AddStandardRoster(1, "I", 3, {{"R_REFNPI", "1234567893"}, {"R_REFLNAME", "SMITH"}, {"R_PROCDSC", "FLU"}});
    ScopedFaults faults([&](std::string_view step, std::string_view table) {
      steps.push_back(std::string(step) + " " + std::string(table));
      return true;
    });
    ASSERT_EQ(run(data, 1).code, 0);
  }
  ASSERT_GT(steps.size(), 20u);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("failing step " + std::to_string(k) + ": " + steps[k]);
    RosterDataFolder data;
    data.AddStandardRoster(1, "I", 3, {{"R_REFNPI", "1234567893"}, {"R_REFLNAME", "SMITH"}, {"R_PROCDSC", "FLU"}});
    const auto before = data.ClaimTables();
    std::size_t seen = 0;
    ScopedFaults faults([&](std::string_view, std::string_view) { return seen++ != k; });
    const RunResult r = run(data, 1);
    const bool lineLock = steps[k] == "lock BSROSTLN";
    const bool headerLock = steps[k] == "lock BSROSTER";
    EXPECT_EQ(r.code, lineLock ? kRosterLineUpdateFailed : headerLock ? kRosterHeaderUpdateFailed : kRosterSaveFailed);
    EXPECT_EQ(r.generated, 0);
    EXPECT_EQ(r.rejected, 0);
    ExpectClaimTablesAsBefore(before, data.ClaimTables());
    for (const std::string& text : errorTexts(data)) EXPECT_EQ(text, "");
  }
}

// A child process killed at each append; the next run takes its claims back
// and generates the roster whole.
TEST(RosterClaimRun, KilledRunIsTakenBackByTheNextRun) {
  for (int killAt = 1; killAt <= 12; ++killAt) {
    SCOPED_TRACE("killed at append " + std::to_string(killAt));
    RosterDataFolder data;
    data.AddStandardRoster(1, "I", 3);
    const std::string dir = data.dir();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const CODE4 session = code4initP();
      int appends = 0;
      SetRosterWriteFaultHook([&](std::string_view step, std::string_view) {
        if (step == "append" && ++appends == killAt) raise(SIGKILL);
        return true;
      });
      testing::RosterDataFolder* none = nullptr;
      (void)none;
      TRosterClaimsRequest request{};
      request.Head.DataDir.Set(dir);
      request.Head.InstallDir.Set(dir);
      request.Head.CodeBaseHandle = static_cast<std::int32_t>(session);
      request.RunDateTime = testing::kRunTime;
      request.RosterNumber = 1;
      GenerateRosterClaims(request, {});
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const RunResult r = run(data, 1);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.generated, 3);
    std::set<std::string> headers;
    for (auto& claim : live(data, "BSCLAIM")) headers.insert(claim["CLAIM"]);
    EXPECT_EQ(headers.size(), 3u);
    for (const char* table : {"BSLINES", "BSCPAYER"})
      for (auto& row : live(data, table))
        EXPECT_TRUE(headers.count(row[std::string(table) == "BSCPAYER" ? "CP_CLAIM" : "CLAIM"])) << table;
    EXPECT_EQ(live(data, "BSLINES").size(), 6u);
  }
}

TEST(RosterClaimRun, LiveRunInAnotherProcessIsNeverReversed) {
  RosterDataFolder data;
  data.AddStandardRoster(1, "I", 2);
  data.AddStandardRoster(2, "P", 1, {{"R_SERVDATE", "20230616"}});
  const std::string dir = data.dir();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const CODE4 session = code4initP();
    int appends = 0;
    SetRosterWriteFaultHook([&](std::string_view step, std::string_view) {
      if (step == "append" && ++appends == 3) {
        (void)!write(ready[1], "x", 1);
        for (;;) pause();
      }
      return true;
    });
    TRosterClaimsRequest request{};
    request.Head.DataDir.Set(dir);
    request.Head.InstallDir.Set(dir);
    request.Head.CodeBaseHandle = static_cast<std::int32_t>(session);
    request.RunDateTime = testing::kRunTime;
    request.RosterNumber = 1;
    GenerateRosterClaims(request, {});
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const auto childLines = live(data, "BSLINES");
  ASSERT_EQ(childLines.size(), 2u);
  EXPECT_EQ(run(data, 2).code, 0);
  // The paused run's rows are still there.
  EXPECT_EQ(live(data, "BSLINES").size(), 4u);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // Once it is gone, the next run takes its rows back.
  data.AddStandardRoster(3, "T", 1, {{"R_SERVDATE", "20230617"}});
  EXPECT_EQ(run(data, 3).code, 0);
  EXPECT_EQ(live(data, "BSLINES").size(), 4u);
  EXPECT_EQ(live(data, "BSCLAIM").size(), 2u);
}

}  // namespace
}  // namespace roster
