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

#include "bench/process_run/process_bench_support.h"
#include "claims/framework/headless_form_view.h"
#include "claims/operations/processing/process_run.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/form/claim_form_1500.h"
#include "claims/professional/form/form_controls.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"

namespace {

namespace pr = claims::operations::processing;
namespace pf = claims::professional::form;

constexpr long kClaims = 500000;
constexpr int kLines = 10;

void BuildTables(long waiting) {
  dbaccess::TCBDataDictionary dict("cbdBench");
  dict.SetDataBaseName(core::kMainDataBaseName);
  dict.LoadDictionary();
  for (const auto& t : core::recordsets::kClaimTables1500)
    for (const dbaccess::TFileNode& f : dict.FileList())
      if (f.Name == t.TableName) dict.SelectDescription(f.Description);
  for (const char* d : claims::save::testing_support::kEditReferenceTables) dict.SelectDescription(d);
  dict.SelectDescription("System Counters");
  dict.UpdateStructures();

  const auto open = [](dbaccess::TCBTable& t, const char* alias) {
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Exclusive = dbaccess::TExclusive::exTrue;
    t.Open();
  };
  dbaccess::TCBTable header, lines, payers;
  open(header, "BSCLAIM");
  open(lines, "BSLINES");
  open(payers, "BSCPAYER");
  const DATA4 d = header.DataHandle();
  const FIELD4 claim = d4field(d, "CLAIM"), status = d4field(d, "STATUS"), location = d4field(d, "LOCATION"),
               lob = d4field(d, "C_LOB"), pcn = d4field(d, "C_PCN"), name = d4field(d, "C_PATLNAME"),
               charges = d4field(d, "C_TOTCHGS"), payer = d4field(d, "C_PAYER_I");
  for (long n = 1; n <= kClaims; ++n) {
    const bool waits = n > kClaims - waiting;
    d4appendStart(d, 0);
    d4blank(d);
    f4assignLong(claim, n);
    f4assign(status, waits ? "UNP" : "CLN");
    f4assign(location, waits ? "CL" : "TR");
    f4assign(lob, "MCB");
    f4assign(pcn, ("PCN" + std::to_string(n)).c_str());
    f4assign(name, "LINDQVIST");
    f4assign(payer, "04412");
    f4assignDouble(charges, kLines * 120.5);
    d4append(d);
    if (!waits) continue;
    payers.AppendStart();
    payers.ReplaceInteger("CP_CLAIM", static_cast<std::int32_t>(n));
    payers.ReplaceString("CP_PAYSEQ", "01");
    payers.ReplaceString("CP_PAYID", "04412");
    payers.ReplaceString("CP_PAYLOB", "MCB");
    payers.AppendEnd();
    for (int l = 1; l <= kLines; ++l) {
      lines.AppendStart();
      lines.ReplaceInteger("CLAIM", static_cast<std::int32_t>(n));
      lines.ReplaceInteger("LINE", l);
      lines.ReplaceString("L_HCPCS", "99213");
      lines.ReplaceString("L_POS", "11");
      lines.ReplaceFloat("L_UNITS", 1);
      lines.ReplaceFloat("L_CHARGES", 120.5);
      lines.ReplaceDate("L_FROM", *platform::delphi::TryEncodeDate(2026, 1, 5));
      lines.AppendEnd();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long waiting = argc > 1 ? std::atol(argv[1]) : 1000;
  const process_bench::Installation here("process-run-real", true);
  const std::string &root = here.root, &data = here.data, &install = here.install;

  std::printf("building %ld claims, %ld waiting with %d lines ...\n", kClaims, waiting, kLines);
  BuildTables(waiting);
  // The installed rule base: the demo's rules.
  process_bench::AddDemoRules(data);

  core::Core& program = core::core();
  program.folders = {root, install, data, install + "private/", install};
  program.settings.Dump1500ProcessRunResults = true;
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope(ui);
  core::OpenSharedTable(core::kSharedBSClaim);
  program.CodeBaseSession = core::SharedTable(core::kSharedBSClaim)->EngineHandle();
  edits::ResetEditEngine();
  edits::OpenEditEngine("");

  // The kept form of the edit cycle, headless.
  const auto& controls = pf::ClaimForm1500Controls();
  claims::framework::HeadlessFormView view(controls);
  pf::HeadlessHeaderPanel panel(view, controls);
  claims::professional::ClaimEntry::SetClaimFormFactory(
      [&] { return std::make_unique<pf::ProfessionalClaimForm>(program, ui, view, panel); });

  process_bench::CompareRuns(pr::Process1500Claims, ui);

  claims::professional::ClaimEntry::FreeClaim();
  claims::professional::ClaimEntry::SetClaimFormFactory({});
  edits::CloseEditEngine();
  core::CloseSharedTable(core::kSharedBSClaim);
  program.CodeBaseSession = 0;
  return 0;
}
