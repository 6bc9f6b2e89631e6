// A claim edit killed after any of its row writes, through the edit cycle
// over the claim document: the lines, payers and COB rows stored as the
// form stores them, the header at Save. The next start, the next open and a
// processing run find the claim as it was before the edit or as saved,
// never between, and no copy at -N; a claim a live session edits is left to
// that session.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "claims/framework/cycle/edit_cycle.h"
#include "claims/institutional/document/claim_document.h"
#include "claims/institutional/document/institutional_document.h"
#include "claims/professional/document/professional_document.h"
#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/testing/killed_edit.h"
#include "core/sharedtables/main_database_fixture.h"

namespace claims::framework {
namespace {

namespace rs = core::recordsets;
namespace kill = core::recordsets::testing_support;
using core::testing::FieldValues;

// What the user does in the shown claim.
template <class Doc>
using Edit = std::function<void(Doc&, ClaimSession&)>;

// The claim form as far as the cycle and the rows go: the real document
// over the session's header, loaded at initialisation; the edit stands in
// for the user and the Save, the silent edit for a processing run's save
// with the outcome its findings give.
template <class Doc>
class DocumentHost : public ClaimHostForm {
 public:
  DocumentHost(core::Core& core, platform::UserInteraction& ui, dbaccess::TCBTable& header, const Edit<Doc>& edit,
               const Edit<Doc>& silent, const ClaimValidationOutcome& outcome)
      : core_(core), ui_(ui), header_(header), edit_(edit), silent_(silent), outcome_(outcome) {}
  bool InitializeForm(ClaimSession& s) override {
    doc_ = std::make_unique<Doc>(core_, ui_);
    doc_->header = &header_;
    doc_->claim = static_cast<std::int32_t>(s.ClaimNumber);
    doc_->gate = s.Gate;
    doc_->tables.Open();
    return doc_->LoadClaim();
  }
  void ShowModal(ClaimSession& s) override {
    if (edit_) edit_(*doc_, s);
  }
  void SaveSilently(ClaimSession& s) override {
    // As the forms' saves do, the save gives the run its findings just
    // before it writes the header.
    if (const auto announce = s.BeforeHeaderWrite)
      s.BeforeHeaderWrite = [this, announce](const ClaimValidationOutcome&) { announce(outcome_); };
    if (silent_) silent_(*doc_, s);
  }
  ClaimValidationOutcome ValidationOutcome() const override { return outcome_; }
  void UnInitializeForm(ClaimSession&, bool) override {
    if (doc_) doc_->tables.Close(false);
    doc_.reset();
  }
  void ReleaseRunTables() override {}
  bool IsVisible() const override { return false; }
  bool HasUnsavedChanges() const override { return false; }
  void SetCancelRunVisible(bool) override {}
  void RequestClose() override {}

 private:
  core::Core& core_;
  platform::UserInteraction& ui_;
  dbaccess::TCBTable& header_;
  const Edit<Doc>& edit_;
  const Edit<Doc>& silent_;
  const ClaimValidationOutcome& outcome_;
  std::unique_ptr<Doc> doc_;
};

// The header written as the Save writes it, in one write.
void SaveHeader(dbaccess::TCBTable& header, ClaimSession& s) {
  header.ReplaceString("STATUS", "CLN");
  header.ReplaceString("CLERK", "EDITOR");
  if (s.BeforeHeaderWrite) s.BeforeHeaderWrite({});
  header.FlushRecord();
  s.Saved = true;
}

void EditUB92(institutional::document::InstitutionalDocument& d, ClaimSession& s) {
  d.copy.lines.setLimit(institutional::document::kMaxLines);
  d.copy.CoverLines(8);
  d.copy.currentLine = 0;
  ASSERT_TRUE(d.StoreControlToRow("Revcd1", "L_REVCD(1)", "0450", true));            // a stored line
  ASSERT_TRUE(d.StoreControlToRow("LineSvdCasAmount1", "CO_AMOUNT(1),CL", "12.50", true));  // its SVD and CAS rows
  ASSERT_TRUE(d.StoreControlToRow("Revcd2", "L_REVCD(2)", "0300", true));            // a new line
  institutional::document::CoverRows(d.copy.payers[1].moa, 3);
  ASSERT_TRUE(d.StoreControlToRow("ExtMspMoaAmtAmount1", "CO_AMOUNT(1),MS", "7", true));   // payer 2 and its MOA
  SaveHeader(*d.header, s);
}

void Edit1500(professional::document::ProfessionalDocument& d, ClaimSession& s) {
  ASSERT_TRUE(d.StoreControlToRow("edHcpcs1", "L_HCPCS(1)", "99215", true));  // a stored line
  ASSERT_TRUE(d.StoreControlToRow("edHcpcs2", "L_HCPCS(2)", "99214", true));  // a new line and its companions
  professional::document::CoverRows(d.copy.payers[1].cas, 3);
  ASSERT_TRUE(d.StoreControlToRow("edCasAmt", "CO_AMOUNT(2),CS", "12.50", true));  // payer 2 and its CAS
  SaveHeader(*d.header, s);
}

struct KindCase {
  const char* name;
  const ClaimKindDescription& (*kind)();
  std::initializer_list<const char*> tables;  // dictionary descriptions
  const char* payerTable;
  const char* lineTable;
  const char* lineField;
};

const KindCase kKinds[] = {
    {"UB92", InstitutionalClaimKind,
     {"Institutional Claims", "Institutional Claim Codes", "Institutional Claim Payers", "Institutional Claim Lines",
      "Institutional Claim Payments", "Institutional Claim Status History", "Institutional Claim COB Adjustments",
      "Institutional Claim Line Adjudications", "Institutional Claim Supplemental Information",
      "Institutional Claim Provider Names", "Institutional Claim Provider IDs"},
     "BCCPAYER", "BCLINES", "L_REVCD"},
    {"1500", ProfessionalClaimKind,
     {"Professional Claims", "Professional Claim Payers", "Professional Claim Lines",
      "Professional Claim Line Extensions", "Professional Claim Line Attachments", "Professional Claim Line CMN",
      "Professional Claim Payments", "Professional Claim Status History", "Professional Claim COB Adjustments",
      "Professional Claim Line Adjudications", "Professional Claim Supplemental Information",
      "Professional Claim Provider Names", "Professional Claim Provider IDs"},
     "BSCPAYER", "BSLINES", "L_HCPCS"},
};

void PrintTo(const KindCase& k, std::ostream* os) { *os << k.name; }

enum class NextReader { start, open, processing };

class KilledClaimEdit : public core::testing::MainDatabase, public ::testing::WithParamInterface<KindCase> {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables(GetParam().tables);
    c->SessionUserID = "EDITOR";
    c->settings.CheckRecordLockAttempts = 1;
    other = code4initP();
    code4lockAttempts(other, 1);
    openHeader();
    ClaimCycleEnvironment env;
    env.core = [this]() -> core::Core& { return *c; };
    env.interaction = [this]() -> platform::UserInteraction& { return ui; };
    env.recordSets = [this] { return ctx(); };
    env.sharedHeader = [this] { return ClaimHeaderHandle{header.EngineHandle(), header.DataHandle()}; };
    env.listHeader = [] { return ClaimHeaderHandle{}; };
    env.createForm = [this]() -> std::unique_ptr<ClaimHostForm> {
      if (institutional())
        return std::make_unique<DocumentHost<institutional::document::InstitutionalDocument>>(*c, ui, header, ub92,
                                                                                            silentUb92, outcome);
      return std::make_unique<DocumentHost<professional::document::ProfessionalDocument>>(*c, ui, header, prof,
                                                                                          silentProf, outcome);
    };
    cycle = std::make_unique<ClaimEditCycle>(GetParam().kind(), env);
  }
  void TearDown() override {
    cycle.reset();
    if (header.IsOpen()) header.Close();
    code4initUndo(other);
    MainDatabase::TearDown();
  }

  bool institutional() const { return GetParam().kind().Institutional; }
  const char* headerName() const { return GetParam().kind().HeaderTable; }
  rs::RecordSetContext ctx() { return rs::RecordSetContext{engine.Handle(), data, "EDITOR", c.get()}; }
  // A handle of this process's own: one shared with a child would keep the
  // child's locks after its death.
  void openHeader() {
    if (header.IsOpen()) header.Close();
    header.DataBaseName = core::kMainDataBaseName;
    header.SetFileAlias(headerName());
    header.Open();
    header.SetTag("C_CLAIM");
  }

  // The same claim under each number: a header with COB on, one line, payer 1.
  void addClaim(long n) {
    const std::string k = std::to_string(n);
    AddRowWithNumbers(headerName(), {{"CLAIM", k}, {"STATUS", "UNP"}, {"C_COBIND", "Y"}, {"CLERK", "FIRST"}});
    AddRowWithNumbers(GetParam().lineTable, {{"CLAIM", k}, {"LINE", "1"}, {GetParam().lineField, "0100"}});
    AddRowWithNumbers(GetParam().payerTable, {{"CP_CLAIM", k}, {"CP_PAYSEQ", "01"}});
  }
  void edit(long n, bool purgeOnCancel = false) {
    ub92 = EditUB92;
    prof = Edit1500;
    if (purgeOnCancel) {
      // The user's rows, then Cancel of a claim to be purged.
      ub92 = [](institutional::document::InstitutionalDocument& d, ClaimSession& s) {
        EditUB92(d, s);
        s.Saved = false;
        s.Cancelled = true;
      };
      prof = [](professional::document::ProfessionalDocument& d, ClaimSession& s) {
        Edit1500(d, s);
        s.Saved = false;
        s.Cancelled = true;
      };
    }
    cycle->ShowClaim(n, false, false, purgeOnCancel, false, false, nullptr);
  }
  // Opens n and closes it unchanged.
  bool openUnchanged(long n) {
    ub92 = {};
    prof = {};
    return cycle->ShowClaim(n, false, false, false, false, false, nullptr);
  }
  std::string activityLog() const {
    std::ifstream in(install + GetParam().kind().ActivityLog);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Kills of an edit of the same claim under each number from base on; the
  // header handle shut around each fork.
  kill::KillEveryStep killRun(long base) {
    kill::KillEveryStep run;
    run.dataDir = data;
    run.headerTable = headerName();
    run.base = base;
    run.make = [this](long n) { addClaim(n); };
    run.closeHandles = [this] { header.Close(); };
    run.openHandles = [this] { openHeader(); };
    return run;
  }
  std::string storedOf(long n, const char* field) {
    const DATA4 d = d4open(other, (data + headerName()).c_str());
    d4tagSelect(d, d4tag(d, "C_CLAIM"));
    std::string value;
    if (rs::SeekFirstLiveRow(d, rs::RecordSetKey(n))) value = f4str(d4field(d, field));
    d4close(d);
    code4errorCode(other, 0);
    return value.substr(0, value.find_last_not_of(' ') + 1);
  }
  bool lockedElsewhere(long n) {
    const DATA4 d = d4open(other, (data + headerName()).c_str());
    d4tagSelect(d, d4tag(d, "C_CLAIM"));
    bool held = false;
    if (rs::SeekFirstLiveRow(d, rs::RecordSetKey(n))) held = d4lock(d, d4recNo(d)) != 0;
    d4close(d);
    code4errorCode(other, 0);
    return held;
  }

  CODE4 other = 0;
  dbaccess::TCBTable header;
  Edit<institutional::document::InstitutionalDocument> ub92;
  Edit<professional::document::ProfessionalDocument> prof;
  Edit<institutional::document::InstitutionalDocument> silentUb92;
  Edit<professional::document::ProfessionalDocument> silentProf;
  ClaimValidationOutcome outcome;
  std::unique_ptr<ClaimEditCycle> cycle;
};

INSTANTIATE_TEST_SUITE_P(Kinds, KilledClaimEdit, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(KilledClaimEdit, AtEveryRowWriteTheNextReaderFindsTheClaimAsBeforeOrAsSaved) {
  long base = 0, lastBefore = 0;
  for (const NextReader next : {NextReader::start, NextReader::open, NextReader::processing}) {
    SCOPED_TRACE(static_cast<int>(next));
    base += 10000;
    kill::KillEveryStep run = killRun(base);
    run.edit = [&](long n) {
      openHeader();
      edit(n);
    };
    run.saved = [&](long, const kill::DocumentRows& before, const kill::DocumentRows& after) {
      EXPECT_NE(after, before);
      EXPECT_TRUE(kill::JournalsIn(data).empty());
    };
    run.nextReader = [&](long n) {
      switch (next) {
        case NextReader::start:
          rs::RollBackInterruptedEdits(ctx());
          break;
        case NextReader::open:
          EXPECT_TRUE(openUnchanged(n));
          break;
        case NextReader::processing: {
          const std::uint8_t result = cycle->ProcessClaim(n, false, nullptr);
          EXPECT_TRUE(result == kProcessClean || result == kProcessAlreadyClean) << int(result);
          break;
        }
      }
    };
    run.afterReader = [&](long n, const kill::DocumentRows& before, const kill::DocumentRows& state) {
      if (next == NextReader::start && state == before) lastBefore = n;
      EXPECT_FALSE(lockedElsewhere(n));
    };
    EXPECT_TRUE(kill::KilledAtEveryStep(run));
  }
  EXPECT_NE(activityLog().find("Claim " + std::to_string(lastBefore) + ": its edit by EDITOR"), std::string::npos)
      << activityLog();
}

TEST_P(KilledClaimEdit, ACancelWithPurgeKilledAtEveryRowWriteLeavesTheClaimAsBeforeOrPurged) {
  for (const NextReader next : {NextReader::start, NextReader::open}) {
    SCOPED_TRACE(static_cast<int>(next));
    kill::KillEveryStep run = killRun(next == NextReader::start ? 20000 : 40000);
    run.edit = [&](long n) {
      openHeader();
      edit(n, true);
    };
    run.saved = [&](long n, const kill::DocumentRows&, const kill::DocumentRows&) {
      EXPECT_TRUE(kill::NothingAt(data, headerName(), n));
    };
    run.nextReader = [&](long n) {
      ui.clear();
      if (next == NextReader::start) {
        rs::RollBackInterruptedEdits(ctx());
      } else if (!openUnchanged(n)) {
        // Purged already: the claim is not found, and its journal, with
        // nothing left to settle, goes at the next start.
        EXPECT_EQ(ui.texts().size(), 1u);
        EXPECT_TRUE(kill::NothingAt(data, headerName(), n));
        rs::RollBackInterruptedEdits(ctx());
      }
    };
    EXPECT_TRUE(kill::KilledAtEveryStep(run));
  }
}

// A processing run's silent save, killed at any of its writes: the next
// start or open finds the claim as it was or wholly as the run left it (the
// status its findings give included). A run that writes rows besides the
// header takes the edit's copy before the first of them; one that writes
// only the header, as most runs do, never makes a copy: its one header write
// is the step from before to after.
TEST_P(KilledClaimEdit, AProcessingRunKilledAtEveryRowWriteLeavesTheClaimAsBeforeOrAsProcessed) {
  outcome = {true, true};  // fatal findings: the run stores ERF
  struct RunCase {
    const char* name;
    bool rows;  // lines, payers and COB rows besides the header
  };
  long base = 50000;
  for (const RunCase& run : {RunCase{"rows and header", true}, RunCase{"header alone", false}}) {
    if (run.rows) {
      silentUb92 = EditUB92;
      silentProf = Edit1500;
    } else {
      silentUb92 = [](institutional::document::InstitutionalDocument& d, ClaimSession& s) { SaveHeader(*d.header, s); };
      silentProf = [](professional::document::ProfessionalDocument& d, ClaimSession& s) { SaveHeader(*d.header, s); };
    }
    for (const NextReader next : {NextReader::start, NextReader::open}) {
      SCOPED_TRACE(std::string(run.name) + (next == NextReader::start ? ", next start" : ", next open"));
      base += 10000;
      const std::string logBefore = activityLog();
      kill::KillEveryStep steps = killRun(base);
      steps.edit = [&](long n) {
        openHeader();
        EXPECT_EQ(cycle->ProcessClaim(n, false, nullptr), kProcessFatal);
      };
      steps.saved = [&](long n, const kill::DocumentRows& before, const kill::DocumentRows& after) {
        EXPECT_NE(after, before);
        EXPECT_EQ(storedOf(n, "STATUS"), "ERF");
        EXPECT_EQ(storedOf(n, "CLERK"), "EDITOR");
        EXPECT_TRUE(kill::NothingAt(data, headerName(), -n));
        EXPECT_TRUE(kill::JournalsIn(data).empty());
      };
      steps.nextReader = [&](long n) {
        if (next == NextReader::start)
          rs::RollBackInterruptedEdits(ctx());
        else
          EXPECT_TRUE(openUnchanged(n));
      };
      steps.afterReader = [&](long n, const kill::DocumentRows&, const kill::DocumentRows&) {
        EXPECT_TRUE(kill::NothingAt(data, headerName(), -n));
        EXPECT_TRUE(kill::JournalsIn(data).empty());
      };
      EXPECT_TRUE(kill::KilledAtEveryStep(steps));
      // Nothing was ever rolled back when the run wrote the header alone.
      const std::string logged = activityLog().substr(logBefore.size());
      if (!run.rows) EXPECT_EQ(logged.find("rolled back"), std::string::npos) << logged;
      if (run.rows) EXPECT_NE(logged.find("rolled back"), std::string::npos) << logged;
    }
  }
}

TEST_P(KilledClaimEdit, AClaimEditedByALiveSessionIsLeftToIt) {
  constexpr long n = 7;
  addClaim(n);
  const kill::DocumentRows before = kill::DocumentAt(data, headerName(), n);
  header.Close();
  kill::PausedEdit live([&](const std::function<void()>& pause) {
    openHeader();
    ub92 = [&](institutional::document::InstitutionalDocument& d, ClaimSession& s) {
      ASSERT_TRUE(d.StoreControlToRow("Revcd1", "L_REVCD(1)", "0450", true));
      pause();
      SaveHeader(*d.header, s);
    };
    prof = [&](professional::document::ProfessionalDocument& d, ClaimSession& s) {
      ASSERT_TRUE(d.StoreControlToRow("edHcpcs1", "L_HCPCS(1)", "99215", true));
      pause();
      SaveHeader(*d.header, s);
    };
    _exit(cycle->ShowClaim(n, false, false, false, false, false, nullptr) ? 0 : 3);
  });
  openHeader();
  ASSERT_TRUE(live.paused());
  const kill::DocumentRows during = kill::DocumentAt(data, headerName(), n);
  EXPECT_NE(during, before);
  EXPECT_EQ(rs::RollBackInterruptedEdits(ctx()), 0);
  EXPECT_FALSE(openUnchanged(n));
  EXPECT_EQ(cycle->ProcessClaim(n, false, nullptr), kProcessLockFailed);
  EXPECT_EQ(kill::DocumentAt(data, headerName(), n), during);
  EXPECT_FALSE(kill::NothingAt(data, headerName(), -n));
  EXPECT_FALSE(kill::JournalsIn(data).empty());
  EXPECT_TRUE(live.ResumeToEnd());
  const kill::DocumentRows saved = kill::DocumentAt(data, headerName(), n);
  EXPECT_NE(saved, before);
  EXPECT_NE(saved, during);  // the header went in at Save
  EXPECT_TRUE(kill::NothingAt(data, headerName(), -n));
  EXPECT_TRUE(kill::JournalsIn(data).empty());
}

}  // namespace
}  // namespace claims::framework
