// The professional claim processing run with the real validation: the claim
// form's ProcessClaim (headless form, the demo's installed rule base) over a
// header table of 500,000 claims, of which the most recent `count` (default
// 1,000; the first argument) wait unprocessed with 10 lines and a payer each.
// In the same run, first the run with a validation that returns at once
// (the run's own share: selection, claim records, counts, progress, results
// file), then the real run. Prints both, the share, and claims per second.
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/process_run/real_run_support.h"
#include "claims/framework/headless_form_view.h"
#include "claims/operations/processing/process_run.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/form/claim_form_1500.h"
#include "claims/professional/form/form_controls.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"
#include "platform/testing/test_paths.h"

namespace {

namespace pr = claims::operations::processing;
namespace pf = claims::professional::form;

constexpr long kClaims = 500000;
constexpr int kLines = 10;

void BuildTables(long waiting) {
  process_bench::MakeClaimStructures(core::recordsets::kClaimTables1500);
  process_bench::AppendClaims({"BSCLAIM", "BSLINES", "BSCPAYER", "MCB", {}}, kClaims, waiting, kLines,
                              [](dbaccess::TCBTable& lines) {
                                lines.ReplaceString("L_HCPCS", "99213");
                                lines.ReplaceString("L_POS", "11");
                                lines.ReplaceFloat("L_UNITS", 1);
                                lines.ReplaceFloat("L_CHARGES", 120.5);
                                lines.ReplaceDate("L_FROM", *platform::delphi::TryEncodeDate(2026, 1, 5));
                              });
}

}  // namespace

int main(int argc, char** argv) {
  const long waiting = process_bench::WaitingOf(argc, argv);
  const process_bench::Installation here("process-run-real", true);

  std::printf("building %ld claims, %ld waiting with %d lines ...\n", kClaims, waiting, kLines);
  BuildTables(waiting);
  // The installed rule base: the demo's rules.
  process_bench::AddDemoRules(here.data);

  core::core().settings.Dump1500ProcessRunResults = true;
  process_bench::RealRunScope run(here, core::kSharedBSClaim);
  // The kept form of the edit cycle, headless.
  const auto& controls = pf::ClaimForm1500Controls();
  claims::framework::HeadlessFormView view(controls);
  pf::HeadlessHeaderPanel panel(view, controls);
  claims::professional::ClaimEntry::SetClaimFormFactory(
      [&] { return std::make_unique<pf::ProfessionalClaimForm>(run.program, run.ui, view, panel); });

  process_bench::CompareRuns(pr::Process1500Claims, run.ui);

  claims::professional::ClaimEntry::FreeClaim();
  claims::professional::ClaimEntry::SetClaimFormFactory({});
  return 0;
}
