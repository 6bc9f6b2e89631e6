// The medical attachment Save over a rule base of 500 rules made with a
// fixed seed (header 250, lab test lines 150, medication lines 100; field
// and record level, a tenth of the record rules once-only; plain
// comparisons that pass), on an ESRD attachment of 100 lab test and 100
// medication lines with a valid Medicare payer and provider: every pass, the
// payer and provider checks, the line compaction and the header write
// through the headless form, milliseconds (goal <= 200). Prints the median
// of several runs.
#include <stdlib.h>

#include <cstdio>
#include <memory>

#include "attachments/medical/forms/headless_med_form.h"
#include "attachments/medical/forms/med_entry_points.h"
#include "attachments/medical/tests/med_test_database.h"
#include "attachments/medical/validation/med_validation.h"
#include "bench/claimentry/attachment_bench_support.h"
#include "bench/claimentry/claimentry_support.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/core_state.h"
#include "edits/edit_engine.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/usersettings/user_settings.h"

namespace {

using namespace claimentry_bench;
using attachments::medical::testing::MedTestDatabase;
namespace fw = claims::framework;
namespace med = attachments::medical;

// Applies to each kind of line, so an attachment has 200 line rows.
constexpr int kLines = 100;

// Adds one complete attachment under number n. Its payer MCA1 and provider PROV1 match the rows
// main puts into PAYER and BCPROV, without which the payer and provider checks would have nothing
// to find.
void AddDocument(MedTestDatabase& db, long n) {
  const std::string num = std::to_string(n);
  db.AddRow("BCMEDAT", {{"M_MEDNUM", num}, {"M_TYPE", "ESR"}, {"M_STATUS", "UNP"}, {"M_LOCATION", "CL"},
                        {"M_PCNSEQ", "00001"}, {"M_PCN", "PCN" + num}, {"M_PTLNAME", "DOE"}, {"M_PAYID", "MCA1"},
                        {"M_PAYLOB", "MCA"}, {"M_PROVID", "PROV1"}, {"M_PROVRSQ", "1"}});
  // Lab test and medication lines both count from 1 to 100; the type, LT or MD, tells two rows
  // with the same line number apart.
  for (int l = 1; l <= kLines; ++l) {
    const std::string ln = std::to_string(l);
    db.AddRow("BCMEDATL", {{"ML_MEDNUM", num}, {"ML_TYPE", "LT"}, {"ML_LINE", ln}, {"ML_HCPCS", "82565"},
                           {"ML_MOD1", "QW"}, {"ML_PRVLB", "1.25"}, {"ML_PRVLBDT", "20240105"}, {"ML_CURLB", "1.5"},
                           {"ML_CURLBDT", "20240205"}});
    db.AddRow("BCMEDATL", {{"ML_MEDNUM", num}, {"ML_TYPE", "MD"}, {"ML_LINE", ln}, {"ML_NDC", "00074123456"},
                           {"ML_UNITS", "2"}, {"ML_PLACE", "1"}, {"ML_ROUTE", "2"}, {"ML_FREQ", "1W4"},
                           {"ML_OSHCPCS", "85018"}, {"ML_OSCURDT", "20240210"}});
  }
}

}  // namespace

int main() {
  Folder folder;
  const std::string data = folder.path;
  MedTestDatabase db(data, true, claims::save::testing_support::kEditReferenceTables);
  if (!db.failure().empty()) {
    std::fprintf(stderr, "%s\n", db.failure().c_str());
    return 1;
  }
  // The header table stays open because the form is handed this very object further down.
  db.OpenFormTables();
  db.lines->Close();
  // The LOB lists are read from the data folder the user settings name.
  setenv("XDG_CONFIG_HOME", (folder.path + "config").c_str(), 1);
  // Written after XDG_CONFIG_HOME points into the bench's own folder, so the user's real settings
  // are left alone.
  platform::UserSettings().writeString("General", "DataDirectory", data);
  {
    // Opened in binary mode so that the line ends are written exactly as given. MCA has to be in
    // the list because it is the attachment's line of business.
    std::FILE* lob = std::fopen((data + "bclob.ctl").c_str(), "wb");
    if (lob) {
      std::fputs("MCA\r\nMEA\r\n", lob);
      std::fclose(lob);
    }
  }
  db.AddRow("PAYER", {{"PAYID", "MCA1"}, {"PAYLOB", "MCA"}, {"PAYUSAGE", "U"}, {"PAYFULDESC", "MEDICARE"}});
  db.AddRow("BCPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_ID", "PROV1"}, {"P_ID_LOB", "MCA"},
                       {"P_ASSIGNED", "Y"}});
  core::Core c;
  c.folders.DataDir = c.folders.ServerDir = c.folders.InstallDir = data;
  c.SessionUserID = "BENCH";
  // Switched on in both the local core and the process-wide one, so the two agree whichever is
  // read.
  c.settings.EnableUB92MedicalAttachments = core::core().settings.EnableUB92MedicalAttachments = true;
  core::core().folders = c.folders;
  // The line table is named twice, with lab fields for 150 rules and medication fields for 100;
  // with the header's 250 that makes 500.
  AddRuleBase({{"BCMEDAT", {"M_PCN", "M_HIC", "M_PROVID", "M_PTLNAME", "M_MEDREC", "M_PDIAG", "M_ICNDCN", "M_TOB"}, 250},
               {"BCMEDATL", {"ML_HCPCS", "ML_MOD1", "ML_MOD2", "ML_PRVLBDT", "ML_CURLBDT"}, 150},
               {"BCMEDATL", {"ML_NDC", "ML_FREQ", "ML_PLACE", "ML_OSHCPCS"}, 100}});
  edits::ResetEditEngine();
  platform::RecordingInteraction ui;
  const fw::ClaimCycleEnvironment env = AttachmentCycleEnvironment(c, ui, db.code(), data, *db.header);
  std::vector<double> ms;
  // Held outside the factory because the checks must stay alive while the form is shown.
  std::unique_ptr<med::validation::MedValidation> checks;
  bool allSaved = true;
  std::size_t entries = 0;
  std::string firstEntry;
  med::MedicalAttachmentEntryPoints points(env, [&] {
    auto f = std::make_unique<med::HeadlessMedicalAttachmentForm>(c, ui);
    f->headerTable = [&db](const fw::ClaimSession&) { return db.header.get(); };
    f->documentServices = [](med::MedDocumentServices& s) {
      // The sequence lock is replaced by one that always succeeds at once, so waiting for it is
      // not part of the time.
      s.sequenceLock.acquire = [] { return true; };
      s.sequenceLock.release = [] {};
    };
    // Runs while the form is shown and takes the user's place. Only the click on BtnSave is timed;
    // loading and showing the form are not.
    f->whileShown = [&](med::MedicalAttachmentForm& form) {
      // Valid because the factory makes no other kind of form.
      auto& h = static_cast<med::HeadlessMedicalAttachmentForm&>(form);
      const auto a = Clock::now();
      h.click("BtnSave");
      ms.push_back(Ms(a, Clock::now()));
      entries = form.session().errors.size();
      if (entries) firstEntry = form.session().errors[0].LinkedName + ": " + form.session().errors[0].Messages;
      // A successful save closes the form, so one that is still visible was not saved. A single
      // failure keeps the flag false for the rest of the runs.
      allSaved = allSaved && !h.IsVisible();
    };
    // The checks are tied to the form object itself. Moving the unique_ptr below hands over
    // ownership but leaves the object in place, so the reference stays good.
    checks = std::make_unique<med::validation::MedValidation>(
        *f, []() -> claims::institutional::lookups::LookupDialogs& {
          return claims::institutional::lookups::ProgramLookupDialogs();
        });
    med::MedFormHost made;
    // The plain pointer is taken before the move, which leaves f empty.
    made.logic = f.get();
    made.host = std::move(f);
    return made;
  });
  // Every run saves a fresh attachment, numbered 1 to kRuns, so none starts from lines that an
  // earlier save has already compacted. Adding the rows happens outside the timed click.
  for (int run = 1; run <= kRuns; ++run) {
    AddDocument(db, run);
    points.ShowMedicalAttachment(run, false, false, nullptr, false);
  }
  // The checks refer to the form, so they are released before the form is freed.
  checks.reset();
  points.FreeMedicalAttachmentForm();
  std::printf("ESRD medical attachment Save, %d lab test and %d medication lines, 500 rules: %.3f ms (goal <= 200); "
              "%s, %zu entries\n",
              kLines, kLines, Median(ms), allSaved ? "saved" : "NOT SAVED", entries);
  if (!firstEntry.empty()) std::fprintf(stderr, "first entry %s\n", firstEntry.c_str());
  // The exit code reflects only whether every save went through, not the time goal.
  return allSaved ? 0 : 1;
}
