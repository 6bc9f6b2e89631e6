#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "libs/roster/claim_run.h"
#include "libs/roster/run_journal.h"
#include "libs/roster/tests/roster_fixture.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/planted_files.h"
#include "platform/testing/test_paths.h"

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

// The roster's header row as it is on disk.
Fields rosterHeader(RosterDataFolder& data, int roster) {
  d4refresh(data.table("BSROSTER"));
  for (auto& row : testing::TableRows(data.session(), data.table("BSROSTER")))
    if (row["R_ROSTER"] == std::to_string(roster)) return row;
  return {};
}

// Runs a roster in a child process on its own engine session; the hook
// sees every step of the child's run.
pid_t startChildRun(const std::string& dir, int roster, RosterWriteFaultHook hook) {
  const pid_t child = fork();
  if (child != 0) return child;
  SetRosterWriteFaultHook(std::move(hook));
  TRosterClaimsRequest request{};
  request.Head.DataDir.Set(dir);
  request.Head.InstallDir.Set(dir);
  request.Head.CodeBaseHandle = static_cast<std::int32_t>(code4initP());
  request.RunDateTime = testing::kRunTime;
  request.RosterNumber = roster;
  GenerateRosterClaims(request, {});
  _exit(0);
}

// A child run killed at the step the hook picks.
void killChildRunAt(RosterDataFolder& data, int roster, std::function<bool(std::string_view, std::string_view)> at) {
  const pid_t child = startChildRun(data.dir(), roster, [at](std::string_view step, std::string_view table) {
    if (at(step, table)) raise(SIGKILL);
    return true;
  });
  ASSERT_GE(child, 0);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

// Roster 1 with its two lines, its run killed once both claims are saved,
// before line 2 is marked: its claims stay on file.
void killRunBeforeItMarksLine2(RosterDataFolder& data) {
  data.AddStandardRoster(1, "I", 2);
  int lineLocks = 0;
  killChildRunAt(data, 1, [&](std::string_view step, std::string_view table) {
    return step == "lock" && table == "BSROSTLN" && ++lineLocks == 2;
  });
}

// The steps the hook sees in a good run of roster 1 after setUp.
std::vector<std::string> stepsOfAGoodRun(const std::function<void(RosterDataFolder&)>& setUp) {
  std::vector<std::string> steps;
  RosterDataFolder data;
  setUp(data);
  ScopedFaults faults([&](std::string_view step, std::string_view table) {
    steps.push_back(std::string(step) + " " + std::string(table));
    return true;
  });
  EXPECT_EQ(run(data, 1).code, 0);
  return steps;
}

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
    RosterWriteFaultHook faults = {};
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
      {"a reject, then a lock failure on a later line",
       [](RosterDataFolder& d) {
         d.AddStandardRoster(2, "I", 1);
         RosterDataFolder* self = &d;
         ASSERT_EQ(run(*self, 2).code, 0);
         d.AddStandardRoster(1, "I", 2);
       },
       13, 0, 0, 0, 0, 1, {"", "Duplicate claim", ""},
       [locks = 0](std::string_view step, std::string_view table) mutable {
         return !(step == "lock" && table == "BSROSTLN" && ++locks == 2);
       }},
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
    ScopedFaults faults(c.faults);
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

  // A roster without lines is generated too, with nothing in it.
  EXPECT_EQ(run(data, 4).code, 0);
  const Fields empty = rosterHeader(data, 4);
  EXPECT_EQ(empty.at("R_LOCATION"), "GR");
  EXPECT_EQ(empty.at("R_PROCESS"), "20231001");
  EXPECT_EQ(empty.at("R_TOTCNT"), "0");
  EXPECT_EQ(empty.at("R_TOTCHG"), "0.00");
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

// Moves the claim list's first claim (in record order) to another location.
std::string moveFirstClaim(RosterDataFolder& data, const char* location) {
  const DATA4 claims = data.table("BSCLAIM");
  d4refresh(claims);
  d4tagSelect(claims, 0);
  d4top(claims);
  d4lock(claims, d4recNo(claims));
  f4assign(d4field(claims, "LOCATION"), location);
  d4unlock(claims);
  return testing::TableRows(data.session(), claims)[0]["CLAIM"];
}

// A claim another workstation moved out of the claim list meanwhile cannot
// be taken back: the reversal fails instead of reporting nothing left. The
// user, told to check the claims, owns what is left: a later run leaves it.
TEST(RosterClaimRun, ReversalCountsAgainstTheRunsList) {
  RosterDataFolder data;
  data.AddStandardRoster(1, "I", 2);
  std::string moved;
  {
    int roster_line_locks = 0;
    ScopedFaults faults([&](std::string_view step, std::string_view table) {
      if (step != "lock" || table != "BSROSTLN") return true;
      if (++roster_line_locks < 2) return true;
      moved = moveFirstClaim(data, "TR");
      return false;
    });
    EXPECT_EQ(run(data, 1).code, kRosterReverseFailed);
  }
  const auto claims = live(data, "BSCLAIM");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0].at("LOCATION"), "TR");

  // Put back in the claim list as the run left it.
  moveFirstClaim(data, "CL");
  data.AddStandardRoster(2, "P", 1, {{"R_SERVDATE", "20230616"}});
  platform::RecordingInteraction recording;
  platform::ScopedInteraction scoped(recording);
  EXPECT_EQ(run(data, 2).code, 0);
  std::set<std::string> numbers;
  for (auto& claim : live(data, "BSCLAIM")) numbers.insert(claim["CLAIM"]);
  EXPECT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers.count(moved), 1u);
  EXPECT_TRUE(recording.calls().empty());
}

const Fields kReferredRoster{{"R_REFNPI", "1234567893"}, {"R_REFLNAME", "SMITH"}, {"R_PROCDSC", "FLU"}};

// The steps of a good three-line run, then a failure at each of them.
TEST(RosterClaimRun, FailureAtEveryStepLeavesNothing) {
  const auto setUp = [](RosterDataFolder& d) { d.AddStandardRoster(1, "I", 3, kReferredRoster); };
  const std::vector<std::string> steps = stepsOfAGoodRun(setUp);
  ASSERT_GT(steps.size(), 20u);
  ASSERT_EQ(steps.back(), "journal END");
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("failing step " + std::to_string(k) + ": " + steps[k]);
    RosterDataFolder data;
    setUp(data);
    const auto before = data.ClaimTables();
    std::size_t seen = 0;
    ScopedFaults faults([&](std::string_view, std::string_view) { return seen++ != k; });
    const RunResult r = run(data, 1);
    if (steps[k] == "unlock BSROSTER" || steps[k] == "journal END") {
      // The header is written: the roster is generated and its claims stay,
      // also when a later run finds the journal that could not be removed.
      EXPECT_EQ(r.code, steps[k] == "journal END" ? kRosterSuccess : kRosterCloseFailed);
      EXPECT_EQ(rosterHeader(data, 1).at("R_LOCATION"), "GR");
      data.AddStandardRoster(2, "P", 1, {{"R_SERVDATE", "20230616"}});
      EXPECT_EQ(run(data, 2).code, 0);
      EXPECT_EQ(live(data, "BSCLAIM").size(), 4u);
      continue;
    }
    const bool lineLock = steps[k] == "lock BSROSTLN";
    const bool header = steps[k] == "lock BSROSTER" || steps[k] == "write BSROSTER" || steps[k] == "journal GENERATED";
    EXPECT_EQ(r.code, lineLock ? kRosterLineUpdateFailed : header ? kRosterHeaderUpdateFailed : kRosterSaveFailed);
    EXPECT_EQ(r.generated, 0);
    EXPECT_EQ(r.rejected, 0);
    ExpectClaimTablesAsBefore(before, data.ClaimTables());
    EXPECT_NE(rosterHeader(data, 1).at("R_LOCATION"), "GR");
    for (const std::string& text : errorTexts(data)) EXPECT_EQ(text, "");
  }
}

// A child process killed at each step of its run: the next run, of another
// roster, leaves the dead run's roster either generated with all of its
// claims or untouched with none, and an untouched one then generates whole.
TEST(RosterClaimRun, KilledRunLeavesItsRosterWholeOrUntouched) {
  const auto setUp = [](RosterDataFolder& d) {
    d.AddStandardRoster(1, "I", 3);
    d.AddStandardRoster(2, "P", 1, {{"R_SERVDATE", "20230616"}});
  };
  const std::vector<std::string> steps = stepsOfAGoodRun(setUp);
  const auto headerWrite = std::find(steps.begin(), steps.end(), "write BSROSTER");
  ASSERT_NE(headerWrite, steps.end());
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k]);
    RosterDataFolder data;
    setUp(data);
    std::size_t seen = 0;
    killChildRunAt(data, 1, [&](std::string_view, std::string_view) { return seen++ == k; });
    EXPECT_EQ(run(data, 2).code, 0);
    const bool generated = rosterHeader(data, 1).at("R_LOCATION") == "GR";
    EXPECT_EQ(generated, k > static_cast<std::size_t>(headerWrite - steps.begin()));
    if (!generated) {
      EXPECT_EQ(live(data, "BSCLAIM").size(), 1u);
      const RunResult r = run(data, 1);
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.generated, 3);
    }
    std::set<std::string> headers;
    for (auto& claim : live(data, "BSCLAIM")) headers.insert(claim["CLAIM"]);
    EXPECT_EQ(headers.size(), 4u);
    for (const char* table : {"BSLINES", "BSCPAYER"})
      for (auto& row : live(data, table))
        EXPECT_TRUE(headers.count(row[std::string(table) == "BSCPAYER" ? "CP_CLAIM" : "CLAIM"])) << table;
    EXPECT_EQ(live(data, "BSCPAYER").size(), 4u);
  }
}

// The program's start takes back what a killed run left, through the
// library's recovery export, before anything reads the claims: killed at
// every step, the roster is found generated with all its claims, or not
// generated with none of them and no row of them left.
TEST(RosterClaimRun, TheStartsRecoveryLeavesNoHalfMadeClaim) {
  std::string error;
  platform::DynamicLibrary library =
      platform::DynamicLibrary::loadFile(std::string(kestr::testing::kBinFolder) + "RWTBSRST.so", error);
  ASSERT_TRUE(library.isLoaded()) << error;
  auto* recover = library.function<std::int32_t(TRosterClaimsRequest*)>("Recover1500RosterClaimRuns", error);
  ASSERT_NE(recover, nullptr) << error;
  const auto setUp = [](RosterDataFolder& d) { d.AddStandardRoster(1, "I", 3); };
  const std::vector<std::string> steps = stepsOfAGoodRun(setUp);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k]);
    RosterDataFolder data;
    setUp(data);
    std::size_t seen = 0;
    killChildRunAt(data, 1, [&](std::string_view, std::string_view) { return seen++ == k; });
    auto request = data.Request(0);
    EXPECT_EQ(recover(&request), kRosterSuccess);
    const bool generated = rosterHeader(data, 1).at("R_LOCATION") == "GR";
    std::set<std::string> headers;
    for (auto& claim : live(data, "BSCLAIM")) headers.insert(claim["CLAIM"]);
    EXPECT_EQ(headers.size(), generated ? 3u : 0u);
    EXPECT_EQ(live(data, "BSCPAYER").size(), headers.size());
    for (auto& row : live(data, "BSLINES")) EXPECT_TRUE(headers.count(row["CLAIM"])) << row["CLAIM"];
    std::vector<std::string> journals;
    for (const auto& entry : std::filesystem::directory_iterator(data.dir()))
      if (entry.path().extension() == ".JNL") journals.push_back(entry.path().filename());
    EXPECT_TRUE(journals.empty());
  }
}

// The claims of a dead run that no later run can take back are named to
// the user once: a claim a user moved on at once, rows that stay locked
// after the runs that try again.
TEST(RosterClaimRun, ClaimsADeadRunLeftAreReportedOnce) {
  const struct Case {
    const char* name;
    bool moveOn;
    bool locked;
    int reportedAtRun;
  } cases[] = {
      {"a claim moved on by a user", true, false, 1},
      {"payer rows that stay locked", false, true, kRecoveryAttempts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RosterDataFolder data;
    killRunBeforeItMarksLine2(data);
    const auto claims = live(data, "BSCLAIM");
    ASSERT_EQ(claims.size(), 2u);
    // Named in the order the run took them.
    const std::string named = c.moveOn ? moveFirstClaim(data, "TR") : claims[0].at("CLAIM") + ", " + claims[1].at("CLAIM");
    ScopedFaults faults([&](std::string_view step, std::string_view table) {
      return !(c.locked && step == "lock" && table == "BSCPAYER");
    });
    platform::RecordingInteraction recording;
    platform::ScopedInteraction scoped(recording);
    for (int next = 1; next <= kRecoveryAttempts + 1; ++next) {
      SCOPED_TRACE("run " + std::to_string(next));
      data.AddStandardRoster(1 + next, "P", 1, {{"R_SERVDATE", "2023060" + std::to_string(next)}});
      EXPECT_EQ(run(data, 1 + next).code, 0);
      EXPECT_EQ(recording.calls().size(), next < c.reportedAtRun ? 0u : 1u);
    }
    ASSERT_EQ(recording.calls().size(), 1u);
    const auto& call = recording.calls()[0];
    EXPECT_EQ(call.kind, platform::MessageKind::warning);
    EXPECT_EQ(call.caption, "Roster Claim Generation");
    EXPECT_EQ(call.text, "An earlier roster claim generation for roster 1 did not finish, and its claims could not all be "
                         "reversed. Review claims " + named + " before billing them.");
  }
}

// Rerunning the roster of a dead run whose claims are not all taken back
// would bill their lines twice: the rerun stops, generating nothing.
TEST(RosterClaimRun, ARerunOfARosterWhoseDeadRunLeftClaimsStops) {
  for (const bool moveOn : {true, false}) {
    SCOPED_TRACE(moveOn ? "a claim moved on by a user" : "payer rows locked");
    RosterDataFolder data;
    killRunBeforeItMarksLine2(data);
    ASSERT_EQ(live(data, "BSCLAIM").size(), 2u);
    const std::string moved = moveOn ? moveFirstClaim(data, "TR") : "";
    ScopedFaults faults([&](std::string_view step, std::string_view table) {
      return moveOn || !(step == "lock" && table == "BSCPAYER");
    });
    platform::RecordingInteraction recording;
    platform::ScopedInteraction scoped(recording);
    const RunResult r = run(data, 1);
    EXPECT_EQ(r.code, kRosterReverseFailed);
    EXPECT_EQ(r.generated, 0);
    EXPECT_EQ(live(data, "BSCLAIM").size(), moveOn ? 1u : 0u);  // none generated again
    EXPECT_NE(rosterHeader(data, 1).at("R_LOCATION"), "GR");
    if (moveOn) {
      ASSERT_EQ(recording.calls().size(), 1u);
      EXPECT_NE(recording.calls()[0].text.find("Review claims " + moved + " before"), std::string::npos);
    }
  }
}

// Every later rerun stops too while a claim of the dead run stays on file;
// once none is left, the rerun bills each line once.
TEST(RosterClaimRun, EveryRerunStopsWhileTheDeadRunsClaimsStayThenBillsEachLineOnce) {
  for (const bool moveOn : {true, false}) {
    SCOPED_TRACE(moveOn ? "a claim moved on by a user, then deleted" : "payer rows locked, then free");
    RosterDataFolder data;
    killRunBeforeItMarksLine2(data);
    const std::string moved = moveOn ? moveFirstClaim(data, "TR") : "";
    {
      ScopedFaults faults([&](std::string_view step, std::string_view table) {
        return moveOn || !(step == "lock" && table == "BSCPAYER");
      });
      platform::RecordingInteraction recording;
      platform::ScopedInteraction scoped(recording);
      for (int rerun = 1; rerun <= kRecoveryAttempts + 1; ++rerun) {
        SCOPED_TRACE("rerun " + std::to_string(rerun));
        // A run of another roster in between goes on.
        data.AddStandardRoster(1 + rerun, "P", 1, {{"R_SERVDATE", "2023060" + std::to_string(rerun)}});
        EXPECT_EQ(run(data, 1 + rerun).code, 0);
        const RunResult r = run(data, 1);
        EXPECT_EQ(r.code, kRosterReverseFailed);
        EXPECT_EQ(r.generated, 0);
        EXPECT_NE(rosterHeader(data, 1).at("R_LOCATION"), "GR");
      }
      ASSERT_FALSE(recording.calls().empty());
      EXPECT_NE(recording.calls().back().text.find(" The roster is not generated again while they remain"),
                std::string::npos);
    }
    if (moveOn) {
      // The user deletes the claim that was moved on.
      const DATA4 claims = data.table("BSCLAIM");
      d4refresh(claims);
      d4tagSelect(claims, 0);
      for (int rc = d4top(claims); rc == 0; rc = d4skip(claims, 1))
        if (std::to_string(static_cast<long>(f4double(d4field(claims, "CLAIM")))) == moved) {
          d4lock(claims, d4recNo(claims));
          d4delete(claims);
          d4unlock(claims);
          break;
        }
    }
    const auto before = live(data, "BSCLAIM").size();
    const RunResult r = run(data, 1);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.generated, 2);
    EXPECT_EQ(live(data, "BSCLAIM").size(), before + 2);
    EXPECT_EQ(rosterHeader(data, 1).at("R_LOCATION"), "GR");
  }
}

TEST(RosterClaimRun, LiveRunInAnotherProcessIsNeverReversed) {
  RosterDataFolder data;
  data.AddStandardRoster(1, "I", 2);
  data.AddStandardRoster(2, "P", 1, {{"R_SERVDATE", "20230616"}});
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  int appends = 0;
  const pid_t child = startChildRun(data.dir(), 1, [&](std::string_view step, std::string_view) {
    if (step == "append" && ++appends == 3) {
      (void)!write(ready[1], "x", 1);
      for (;;) pause();
    }
    return true;
  });
  ASSERT_GE(child, 0);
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

// A journal cut short by a kill names no claim by a part of its number.
TEST(RosterRunJournal, OnlyWholeLinesCount) {
  const struct {
    const char* text;
    std::vector<long> claims;
    bool generated;
  } cases[] = {
      {"ROSTER=1\nDATE=45200\nCLAIM=101\nCLAIM=102\n", {101, 102}, false},
      {"ROSTER=1\nDATE=45200\nCLAIM=101\nCLAIM=10", {101}, false},
      {"ROSTER=1\nDATE=45200\nCLAIM=101\nGENERATED=YES\n", {101}, true},
      {"ROSTER=1\nDATE=45200\nCLAIM=101\nGENERATED=Y", {101}, false},
      {"ROSTER=1\nDATE=4520", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const AbandonedRun run = ParseRunJournal(c.text);
    EXPECT_EQ(run.claims, c.claims);
    EXPECT_EQ(run.generated, c.generated);
  }
  const AbandonedRun whole = ParseRunJournal("ROSTER=7\nDATE=45200\nREVERSAL=FAILED\nRETRY=YES\nRETRY=YES\n");
  EXPECT_EQ(whole.roster, 7);
  EXPECT_EQ(whole.runDate, 45200);
  EXPECT_TRUE(whole.reversalFailed);
  EXPECT_EQ(whole.attempts, 2);
}

// What another user of the data folder may plant at a run journal's name: a
// link to a file outside (one that reads as a dead run's journal too), a
// FIFO, a link to one, a link to /dev/zero. The recovery ends in time and
// writes no retry mark through the link; the target stays as it was.
TEST(RosterRunJournal, APlantAtAJournalsNameIsNeverWrittenThroughNorWaitedOn) {
  using platform::testing::Plant;
  const std::string root = std::filesystem::temp_directory_path().string() + "/roster_plants_" +
                           std::to_string(::getpid()) + "/";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "data");
  const std::string data = root + "data/", journal = data + "BSRSTRUN1.JNL";
  platform::testing::Outside outside(root + "outside/");
  const std::string outsideJournal = root + "outside/RUN.JNL";
  const std::string journalText = "ROSTER=7\nDATE=45200\nCLAIM=101\n";
  RunRecovery recovery;
  recovery.rosterMarked = [](const AbandonedRun&) { return std::optional<bool>(false); };
  recovery.reverse = [](long, platform::delphi::TDateTime, bool) { return ClaimReversal::failed; };
  struct Case {
    std::string name;
    std::function<void()> plant;
  };
  std::vector<Case> cases{{"link to a journal outside", [&] {
                             std::ofstream(outsideJournal, std::ios::binary) << journalText;
                             std::filesystem::create_symlink(outsideJournal, journal);
                           }}};
  for (const Plant plant : platform::testing::kAllPlants)
    cases.push_back({std::string(platform::testing::PlantName(plant)),
                     [&, plant] { platform::testing::PlantAt(journal, plant, outside); }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(journal);
    c.plant();
    const auto ended = platform::testing::RunWithDeadline([&] {
      RecoverAbandonedRuns(data, recovery);
      return 0;
    });
    ASSERT_TRUE(ended.has_value()) << "the recovery did not end";
    EXPECT_TRUE(outside.Unchanged());
    if (std::filesystem::exists(outsideJournal)) {
      EXPECT_EQ(platform::testing::PlainFileBytes(outsideJournal), journalText);
    }
  }
  // The program's own journal of a dead run still gets its retry mark.
  std::filesystem::remove(journal);
  std::ofstream(journal, std::ios::binary) << journalText;
  EXPECT_FALSE(RecoverAbandonedRuns(data, recovery));
  EXPECT_EQ(platform::testing::PlainFileBytes(journal), journalText + "RETRY=YES\n");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace roster
