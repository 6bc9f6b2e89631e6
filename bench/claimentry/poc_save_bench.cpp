// The plan of care Save over a rule base of 500 rules made with a fixed seed
// (header 250, frequency lines 150, narratives 100; field and record level,
// a tenth of the record rules once-only; plain comparisons that pass), on a
// document of 100 frequency and 100 narrative lines with its medical update:
// every pass, the line store and the header write through the headless form,
// milliseconds (goal <= 200). Prints the median of several runs.
#include <cstdio>
#include <memory>

#include "attachments/plan_of_care/form/headless_poc_form.h"
#include "attachments/plan_of_care/form/poc_entry_points.h"
#include "attachments/plan_of_care/tests/poc_test_database.h"
#include "attachments/plan_of_care/validation/poc_validation.h"
#include "bench/claimentry/attachment_bench_support.h"
#include "bench/claimentry/claimentry_support.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/core_state.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "platform/interaction/recording_interaction.h"

namespace {

using namespace claimentry_bench;
using attachments::plan_of_care::testing::PocTestDatabase;
namespace fw = claims::framework;
namespace poc = attachments::plan_of_care;

// The header's T_FRQRCNT and T_NARRCNT are written from this constant, which also bounds the loop
// that adds the rows, so stored counts and real rows agree.
constexpr int kLines = 100;

// Writes one header and kLines rows in each line table, tied together by the document number n.
// Each run passes a new n, so a Save never meets a document that an earlier run has already saved.
void AddDocument(PocTestDatabase& db, long n) {
  const std::string num = std::to_string(n);
  db.AddRow("BCPOC", {{"T_POCNUM", num}, {"T_STATUS", "UNP"}, {"T_PCN", "PCN" + num}, {"T_PTLNAME", "DOE"},
                      {"T_HAS486", "T"}, {"T_FRQRCNT", std::to_string(kLines)}, {"T_NARRCNT", std::to_string(kLines)}});
  for (int l = 1; l <= kLines; ++l) {
    const std::string ln = std::to_string(l);
    db.AddRow("BCPOCFRQ", {{"TF_POCNUM", num}, {"TF_LINE", ln}, {"TF_DISCIPL", "SN"}, {"TF_FRQDR01", "1W9"},
                           {"TF_TREAT01", "A1"}, {"TF_TREAT02", "B2"}});
    // Odd lines go to form 485 and even ones to 486, 50 of each with 100 lines.
    db.AddRow("BCPOCNAR", {{"TN_POCNUM", num}, {"TN_LINE", ln}, {"TN_NARFRM", l % 2 ? "485" : "486"},
                           {"TN_NARID", "21"}, {"TN_NARR", "Narrative line " + ln}});
  }
}

}  // namespace

int main() {
  Folder folder;
  const std::string data = folder.path;
  PocTestDatabase db(data, true, claims::save::testing_support::kEditReferenceTables);
  if (!db.failure().empty()) {
    std::fprintf(stderr, "%s\n", db.failure().c_str());
    return 1;
  }
  db.OpenFormTables();
  // Only the two line tables are closed again. db.header is dereferenced below for the cycle
  // environment and handed to every form, so it has to stay.
  db.freqDur->Close();
  db.narrative->Close();
  core::Core c;
  c.folders.DataDir = c.folders.ServerDir = c.folders.InstallDir = data;
  c.SessionUserID = "BENCH";
  // The form gets the local state c, while other code reads the process-wide core::core(), so the
  // setting and the folders are put in both.
  c.settings.EnableUB92PlanOfCare = core::core().settings.EnableUB92PlanOfCare = true;
  core::core().folders = c.folders;
  // The three counts add up to 500, which the final printf repeats as literal text; change both
  // together.
  AddRuleBase({{"BCPOC", {"T_PCN", "T_HIC", "T_PROVID", "T_PTLNAME", "T_MEDREC", "T_PDIAGCD", "T_PHYLNAME", "T_ICNDCN"}, 250},
               {"BCPOCFRQ", {"TF_DISCIPL", "TF_FRQDR01", "TF_TREAT01", "TF_TREAT02", "TF_FRQDR02"}, 150},
               {"BCPOCNAR", {"TN_NARFRM", "TN_NARID"}, 100}});
  edits::ResetEditEngine();
  platform::RecordingInteraction ui;
  const fw::ClaimCycleEnvironment env = AttachmentCycleEnvironment(c, ui, db.code(), data, *db.header);
  std::vector<double> ms;
  std::unique_ptr<poc::validation::PocValidation> checks;
  bool allSaved = true;
  std::size_t entries = 0;
  // The factory captures locals of main by reference, so they are declared before points and
  // outlive it.
  poc::form::PocEntryPoints points(env, [&] {
    auto f = std::make_unique<poc::form::HeadlessPocForm>(c, ui);
    f->headerTable = [&db](const fw::ClaimSession&) { return db.header.get(); };
    f->openEditEngine = [] { return edits::OpenEditEngine(""); };
    f->documentServices = [&] {
      poc::PocDocumentServices s;
      // A fixed number and a lock that is granted at once keep number assignment and lock waits
      // out of the measured time.
      s.nextNumber = [] { return 9999; };
      s.sequenceLock.acquire = [] { return true; };
      s.sequenceLock.release = [] {};
      return s;
    };
    // Plays the user while the form is shown. Only the click is timed, and the cast holds because
    // the factory makes nothing but HeadlessPocForm.
    f->whileShown = [&](poc::form::PlanOfCareForm& form) {
      auto& h = static_cast<poc::form::HeadlessPocForm&>(form);
      const auto a = Clock::now();
      h.click("BtnSave");
      ms.push_back(Ms(a, Clock::now()));
      entries = form.opening().errors.size();
      // A form still visible after the click counts as not saved, and one such run keeps the flag
      // false to the end.
      allSaved = allSaved && !h.IsVisible();
    };
    checks = std::make_unique<poc::validation::PocValidation>(*f);
    // Taken before the move, since f is null afterwards.
    poc::form::PlanOfCareForm* logic = f.get();
    return poc::form::MadePocForm{std::move(f), logic};
  });
  for (int run = 1; run <= kRuns; ++run) {
    AddDocument(db, run);
    points.ShowPlanOfCare(run, false, false, false, nullptr);
  }
  // The checks were built on a reference to the form, so they go before the form is freed.
  checks.reset();
  points.FreePlanOfCareForm();
  std::printf("plan of care Save, %d frequency and %d narrative lines, 500 rules: %.3f ms (goal <= 200); "
              "%s, %zu entries\n",
              kLines, kLines, Median(ms), allSaved ? "saved" : "NOT SAVED", entries);
  // The exit code follows allSaved alone; a median above the goal is printed but still returns 0.
  return allSaved ? 0 : 1;
}
