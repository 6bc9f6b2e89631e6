// The institutional claim processing run with the real validation: the
// claim form's logic over a headless view (the demo's installed rule base)
// over a header table of 500,000 claims, of which the most recent `count`
// (default 1,000; the first argument) wait unprocessed with 10 lines and a
// payer each. In the same run, first the run with a validation that returns
// at once (the run's own share: selection, claim records, counts, progress,
// results file), then the real run. Prints both, the share, and claims per
// second.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/process_run/real_run_support.h"
#include "claims/framework/cycle/claim_host_form.h"
#include "claims/framework/cycle/claim_kind.h"
#include "claims/framework/headless_form_view.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/institutional/form/claim_form.h"
#include "claims/institutional/form/claim_form_controls.h"
#include "claims/operations/processing/process_run.h"
#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_runs.h"
#include "edits/validation_list.h"
#include "platform/delphi/date_time.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"

namespace {

namespace pr = claims::operations::processing;
namespace cf = claims::framework;
namespace inf = claims::institutional::form;

constexpr long kClaims = 500000;
constexpr int kLines = 10;

// The kept form of the edit cycle without its window: the form's logic over
// a headless view, answering the cycle as the dialog does.
class HeadlessInstitutionalForm : public cf::ClaimHostForm {
 public:
  HeadlessInstitutionalForm(core::Core& core, platform::UserInteraction& ui)
      : view_(inf::InstitutionalClaimControls()), logic_(core, ui, view_), list_(&logic_.errorList()) {
    logic_.headerSource = [](const cf::ClaimSession& session) -> dbaccess::TCBTable* {
      dbaccess::TCBTable* shared = core::SharedTable(cf::InstitutionalClaimKind().SharedSlot);
      return shared && shared->DataHandle() == session.Header.data ? shared : nullptr;
    };
  }
  bool InitializeForm(cf::ClaimSession& session) override { return logic_.InitializeForm(session); }
  void ShowModal(cf::ClaimSession&) override {}
  void SaveSilently(cf::ClaimSession& session) override {
    inf::SaveRequest request;
    request.silent = true;
    request.interactive = session.Interactive;
    request.saveWithErrors = session.SaveWithErrors;
    request.runList = session.RunList;
    const auto& save = logic_.context().hooks.save;
    if (save && save(request)) session.Saved = true;
  }
  cf::ClaimValidationOutcome ValidationOutcome() const override {
    cf::ClaimValidationOutcome out;
    out.Fatal = edits::EditValidationListHasFatal(*list_);
    out.Errors = edits::EditValidationListHasErrors(*list_);
    return out;
  }
  void UnInitializeForm(cf::ClaimSession& session, bool keepTablesOpen) override {
    logic_.UnInitializeForm(session, keepTablesOpen);
  }
  void ReleaseRunTables() override {
    logic_.document().tables.Close(false);
    edits::FreeParsedEditExpressions();
  }
  bool IsVisible() const override { return false; }
  bool HasUnsavedChanges() const override { return false; }
  void SetCancelRunVisible(bool) override {}
  void RequestClose() override {}

 private:
  cf::HeadlessFormView view_;
  inf::InstitutionalClaimForm logic_;
  const edits::TEditValidationList* list_;
};

void BuildTables(long waiting) {
  process_bench::MakeClaimStructures(core::recordsets::kClaimTablesUB92);
  dbaccess::TCBTable onFile;
  process_bench::OpenExclusive(onFile, "PAYER");
  onFile.AppendStart();
  onFile.ReplaceString("PAYID", "04412");
  onFile.ReplaceString("PAYLOB", "MCA");
  onFile.ReplaceString("PAYFULDESC", "MEDICARE PART A");
  onFile.AppendEnd();
  onFile.Close();
  const process_bench::ClaimTables kind{
      "BCCLAIM", "BCLINES", "BCCPAYER", "MCA",
      {{"C_TOB", "131"}, {"C_SERVFROM", "20260105"}, {"C_SERVTHRU", "20260109"}}};
  process_bench::AppendClaims(kind, kClaims, waiting, kLines, [](dbaccess::TCBTable& lines) {
    lines.ReplaceString("L_REVCD", "0300");
    lines.ReplaceString("L_HCPCS", "80053");
    lines.ReplaceFloat("L_UNITS", 1);
    lines.ReplaceFloat("L_TOTCHGS", 120.5);
    lines.ReplaceDate("L_SERVDATE", *platform::delphi::TryEncodeDate(2026, 1, 5));
  });
}

}  // namespace

int main(int argc, char** argv) {
  const long waiting = process_bench::WaitingOf(argc, argv);
  const process_bench::Installation here("process-run-inst-real", true);
  const std::string &root = here.root, &data = here.data;

  std::printf("building %ld institutional claims, %ld waiting with %d lines ...\n", kClaims, waiting, kLines);
  // The institutional lines of business, from the demo's control file in
  // the data folder, as an installation keeps them.
  setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
  platform::UserSettings().writeString("General", "DataDirectory", data);
  std::filesystem::copy_file(std::string(kestr::testing::kSourceDir) + "/install/demo/data/bclob.ctl", data + "bclob.ctl");
  common::ResetLobInfoCaches();
  BuildTables(waiting);
  // The installed rule base: the demo's rules.
  process_bench::AddDemoRules(data);

  core::core().settings.DumpUB92ProcessRunResults = true;
  process_bench::RealRunScope run(here, core::kSharedBCClaim);
  claims::institutional::ClaimEntry::SetClaimFormFactory(
      [&] { return std::make_unique<HeadlessInstitutionalForm>(run.program, run.ui); });

  process_bench::CompareRuns(pr::ProcessUB92Claims, run.ui);

  claims::institutional::ClaimEntry::FreeClaim();
  claims::institutional::ClaimEntry::SetClaimFormFactory({});
  return 0;
}
