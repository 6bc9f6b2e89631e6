// Claim header tables of both kinds on a test data folder, a run over them
// with a scripted validation in place of the claim form, and what the run
// showed and logged.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "claims/operations/processing/process_run.h"
#include "core/activity_log.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::processing::testing {

// The dialog as the run sees it: progress texts kept, Cancel on request.
class RecordingView : public ProcessRunView {
 public:
  void ShowProcessProgress(const std::string& text, bool) override { progress.push_back(text); }
  // One flag works both ways: a test sets it to ask for a cancel, and the run sets it through
  // SetCancelRequested. It stays set until a test clears it.
  bool CancelRequested() const override { return cancel; }
  void SetCancelRequested() override { cancel = true; }
  std::vector<std::string> progress;
  bool cancel = false;
};

// The defaults describe a claim the run may select once its status is UNP; location "TR" keeps a
// claim out. Text members are borrowed pointers, so pass literals.
struct ClaimRow {
  long number;
  const char* status;
  const char* lob = "MCA";
  double charges = 100;
  const char* location = "CL";
};

// The parameter picks the kind: true is institutional, false professional.
class ProcessRunFixture : public core::testing::MainDatabase, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Institutional Claims", "Professional Claims"});
    // The global core gets the same folders as the test's own core `c`, which exists only after
    // the base SetUp. TearDown clears them again before the base goes away.
    core::core().folders = c->folders;
  }
  void TearDown() override {
    core::core().folders = {};
    MainDatabase::TearDown();
  }

  bool institutional() const { return GetParam(); }
  const ProcessingKind& kind() const { return institutional() ? InstitutionalProcessing() : ProfessionalProcessing(); }
  const char* headerTable() const { return institutional() ? "BCCLAIM" : "BSCLAIM"; }

  void AddClaims(const std::vector<ClaimRow>& rows) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(headerTable());
    t.Open();
    for (const ClaimRow& r : rows) {
      t.AppendStart();
      t.ReplaceInteger("CLAIM", static_cast<std::int32_t>(r.number));
      t.ReplaceString("STATUS", r.status);
      t.ReplaceString("LOCATION", r.location);
      t.ReplaceString("C_LOB", r.lob);
      t.ReplaceFloat("C_TOTCHGS", r.charges);
      // The name carries the claim number, so claim 7 is PATIENT7 in the results file.
      t.ReplaceString("C_PATLNAME", "PATIENT" + std::to_string(r.number));
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
  }

  // Marks claim `number` deleted, as another workstation would.
  void DeleteClaim(long number) {
    // Uses the shared table handle, so the table must already be open, as it is during a run. The
    // handle's tag and position move too.
    const DATA4 d = core::SharedTable(kind().SharedSlot)->DataHandle();
    d4tagSelect(d, d4tag(d, "C_CLAIM"));
    ASSERT_TRUE(core::recordsets::SeekFirstLiveRow(d, core::recordsets::RecordSetKey(number)));
    // The row is locked before the change and flushed before the lock is released, so that nobody
    // sees it half done.
    ASSERT_EQ(d4lock(d, d4recNo(d)), 0);
    d4delete(d);
    d4flush(d);
    d4unlock(d);
  }

  // View and dialog settings are read here once, so set them before calling run. Outcomes and
  // onValidate are looked up at each validation and may change during the run.
  ProcessRunEnvironment environment() {
    ProcessRunEnvironment env;
    env.core = c.get();
    env.interaction = &ui;
    env.view = withView ? &view : nullptr;
    env.showDialog = showDialog;
    env.processClaim = [this](long number, bool interactive, edits::TEditValidationList* list) -> std::uint8_t {
      // Recorded first, so a claim whose onValidate throws still counts as validated.
      validated.push_back(number);
      EXPECT_EQ(interactive, expectInteractive);
      // The list is null when the run keeps no details.
      if (list) {
        edits::SetEditValidationEntry(*list, {}, 10, "C_PCN", 2, true, false, "Missing PCN", "", 0, 0, 0);
      }
      if (onValidate) onValidate(number);
      const auto found = outcomes.find(number);
      // A claim without a scripted outcome ends as 0, clean.
      return found == outcomes.end() ? 0 : found->second;
    };
    env.processRunCleanup = [this] { cleanedAfter.push_back(validated.size()); };
    env.autoPrintReports = [this](const TProcessClaimsInfo&) { ++autoPrints; };
    return env;
  }

  bool run(TProcessClaimsInfo& info, bool details) {
    // The flag given to the run is the one the validation expects, so a run that loses it on the
    // way fails there.
    return ProcessClaimsRun(kind(), environment()).Run(info, expectInteractive, details);
  }

  // The messages of the kind's activity log, wrapped lines joined again.
  std::vector<std::string> logged() const {
    std::vector<std::string> messages;
    std::ifstream in(install + kind().ActivityLog, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The first ": " ends the line's prefix; later ones belong to the message. Lines without one
      // are skipped.
      const std::size_t text = line.find(": ");
      if (text == std::string::npos) continue;
      std::string message = line.substr(text + 2);
      // Two leading blanks are not enough to tell a continuation, since the totals lines start
      // with them as well. The line before must also have been long enough to wrap.
      if (message.rfind("  ", 0) == 0 && !messages.empty() && continuation(messages.back())) {
        messages.back() += " " + message.substr(2);
      } else {
        messages.push_back(message);
      }
    }
    return messages;
  }
  // The boxes the run showed (message and question texts).
  std::vector<std::string> boxes() const { return ui.texts(); }
  // The 1 stands for the blank at the break, which is in neither part.
  static bool continuation(const std::string& previous) { return previous.size() + 1 >= core::kActivityLogWrapColumn; }

  RecordingView view;
  bool withView = true, showDialog = false, expectInteractive = false;
  std::map<long, std::uint8_t> outcomes;
  std::function<void(long)> onValidate;
  // Grows over all runs of a test unless the test clears it, and so do cleanedAfter and
  // autoPrints.
  std::vector<long> validated;
  std::vector<std::size_t> cleanedAfter;  // each clean-up: how many claims were validated before it
  int autoPrints = 0;
};

}  // namespace claims::operations::processing::testing
