// The institutional claim form in the table check of typed fields: the real
// window over a stored claim, its header dates through the master panel and
// the payer, line and code row fields through the claim document, each saved
// as the user saves (Recalculate, then Save).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>

#include "claims/document/testing/lob_control_file.h"
#include "claims/error_display/error_list_button.h"
#include "claims/framework/qt/tests/type_into_control.h"
#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "claims/save/edit_status.h"
#include "claims/save/tests/reference_tables_fixture.h"
#include "platform/qtgui/test_app.h"
#include "reference/testing/typed_fields_table.h"

namespace claims::institutional::form::qt {
namespace {

using framework::ControlSpec;

constexpr long kClaim = 88;

using Binds = std::function<bool(const ControlSpec&)>;        // the controls of one table's row
using FieldOf = std::function<std::string(const ControlSpec&)>;  // a control's field
using Work = std::function<void(reference::testing::TypedForm::Session&)>;
using Editor = std::function<void(const Binds&, const FieldOf&, const Work&)>;

// A child control's binding: its field, row (1 when it has none) and type.
struct Bound {
  std::string field;
  int row = 1;
  std::string type;
};
Bound BindingOf(const ControlSpec& c) {
  const std::string& lf = c.linkedField;
  Bound b;
  b.field = lf.substr(0, lf.find_first_of("(,"));
  if (const auto open = lf.find('('); open != std::string::npos) b.row = std::stoi(lf.substr(open + 1));
  if (const auto comma = lf.rfind(','); comma != std::string::npos) b.type = lf.substr(comma + 1);
  return b;
}

class ClaimFormTypedFields : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    // The reference tables a save's edit run reads, empty: no rule finds anything.
    for (const char* table : claims::save::testing_support::kEditReferenceTables) CreateTables({table});
    CreateTables({"System Counters", "Field Hints"});
    claims::save::testing_support::BeginEditEnvironment(*c);
    addRow("UTILMAST", {{"ID_3", "500"}});
    ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
    addRow("PAYER", {{"PAYID", "MCR01"}, {"PAYLOB", "MCR"}, {"PAYFULDESC", "MEDICARE"}});
    c->SessionUserID = "CLERK1";
    header = addClaim(kClaim, {{"STATUS", "ERR"},
                               {"C_COBIND", "Y"},
                               {"C_LOB", "MCR"},
                               {"C_PCN", "PCN88"},
                               {"C_TOB", "131"},
                               {"C_PATLNAME", "DOE"},
                               {"C_TOTUNITS", "1"},
                               {"C_TOTCHGS", "10"}});
    // Every other procedure has its code: the save packs procedures, and a
    // date alone would move to the first free slot.
    {
      dbaccess::TCBTable h;
      h.DataBaseName = core::kMainDataBaseName;
      h.SetFileAlias("BCCLAIM");
      h.Open();
      h.Go(static_cast<std::int32_t>(header));
      ASSERT_TRUE(h.RecordLock());
      for (int n = 1; n <= document::kOtherProcedures; ++n)
        h.ReplaceString((n < 10 ? "C_OPROCCD" : "C_OPROCC") + std::to_string(n), "0010");
      h.FlushRecord();
      h.Unlock();
      h.Close();
    }
    const std::string claim = std::to_string(kClaim);
    payer = addRow("BCCPAYER", {{"CP_CLAIM", claim},
                                {"CP_PAYSEQ", "01"},
                                {"CP_ANSICVT", "A"},
                                {"CP_PAYID", "MCR01"},
                                {"CP_PAYLOB", "MCR"},
                                {"CP_PAYNAME", "MEDICARE"},
                                {"CP_CERT", "1EG4TE5MK73"}});
    // Payers 2 and 3 with their IDs: values typed into them make no finding
    // that stops the save.
    second = addRow("BCCPAYER", {{"CP_CLAIM", claim},
                                 {"CP_PAYSEQ", "02"},
                                 {"CP_ANSICVT", "A"},
                                 {"CP_PAYID", "BCBS1"},
                                 {"CP_PAYLOB", "COM"},
                                 {"CP_PAYNAME", "BLUE CROSS"}});
    third = addRow("BCCPAYER", {{"CP_CLAIM", claim},
                                {"CP_PAYSEQ", "03"},
                                {"CP_ANSICVT", "A"},
                                {"CP_PAYID", "AETNA1"},
                                {"CP_PAYLOB", "COM"},
                                {"CP_PAYNAME", "AETNA"}});
    line = addRow("BCLINES", {{"CLAIM", claim}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_UNITS", "1"},
                              {"L_TOTCHGS", "10"}});
    // The COB frames' rows, each with a code, so that a typed field left
    // blank does not empty the row (an empty row goes at the save).
    svd = addRow("BCLINESC", {{"LC_CLAIM", claim}, {"LC_LINE", "1"}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "P"},
                              {"LC_REVCD", "0250"}});
    const auto cob = [&](const char* type, const char* a, const char* b, const char* field, const char* code) {
      return addRow("BCCOB", {{"CO_CLAIM", claim}, {"CO_TYPE", type}, {"CO_LNSEQA", a}, {"CO_LNSEQB", b},
                              {"CO_LNSEQC", "1"}, {field, code}});
    };
    cob1 = cob("CP", "0", "0", "CO_GRPCD", "CO");
    moa1 = cob("MP", "0", "0", "CO_AMTCD", "D8");
    cob2 = cob("CS", "0", "0", "CO_GRPCD", "PR");
    moa2 = cob("MS", "0", "0", "CO_AMTCD", "D8");
    lineCas = cob("CL", "1", "1", "CO_GRPCD", "OA");
    occurrence = addRow("BCCCODES", {{"CD_CLAIM", claim}, {"CD_TYPE", "O"}, {"CD_SEQ", "01"}, {"CD_CODE", "11"}});
    span = addRow("BCCCODES", {{"CD_CLAIM", claim}, {"CD_TYPE", "S"}, {"CD_SEQ", "01"}, {"CD_CODE", "70"}});
    value = addRow("BCCCODES", {{"CD_CLAIM", claim}, {"CD_TYPE", "V"}, {"CD_SEQ", "01"}, {"CD_CODE", "80"}});
    form = std::make_unique<TfrmClaimEntryUB92>(*c, ui);
    form->logic().headerSource = [this](const framework::ClaimSession&) { return &headerTable; };
    // The error list is a modal window of its own: its texts count as shown.
    claims::error_display::ProgramErrorListWindow() = [this](const edits::TEditValidationList& list) {
      std::string texts;
      for (std::size_t i = 0; i < list.size(); ++i) texts += list[i].Messages + "\n";
      ui.message(texts, platform::MessageKind::error, "error list");
      return -1;
    };
  }
  void TearDown() override {
    form.reset();
    claims::error_display::ProgramErrorListWindow() = {};
    DocumentTest::TearDown();
    claims::save::testing_support::EndEditEnvironment(false);
  }

  // Opens the claim in the window as the entry points do (header positioned
  // and locked), runs work while it is shown and lets the claim go.
  void edit(const Binds& binds, const FieldOf& fieldOf, const Work& work) {
    openDocument(kClaim);
    framework::ClaimSession session;
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    session.Gate.Open(false, false);
    ASSERT_TRUE(form->InitializeForm(session));
    form->logic().FormShow();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::processEvents();
    ASSERT_FALSE(form->logic().firstActivationPending());

    reference::testing::TypedForm::Session s;
    for (const ControlSpec& spec : InstitutionalClaimControls().controls())
      if (binds(spec)) s.Controls[fieldOf(spec)] = form->view().widget(spec.name);
    auto click = [this](const char* button) {
      auto* b = qobject_cast<QAbstractButton*>(form->view().widget(button));
      ASSERT_NE(b, nullptr) << button;
      QTest::mouseClick(b, Qt::LeftButton);
      QApplication::processEvents();
    };
    s.Accept = [&] {
      if (!form->logic().editing()) {
        // A claim saved clean opens outside edit mode: a typed change puts it there.
        auto* touched = qobject_cast<QLineEdit*>(form->view().widget("MedRec"));
        touched->setText(touched->text() == "A" ? "B" : "A");
      }
      click("BtnRecalculate");
      if (form->isVisible()) click("BtnSave");
      QApplication::processEvents();
    };
    // Taken: saved, and closed as saved, without the abandon question.
    s.Accepted = [this, &session] {
      for (const platform::RecordedCall& call : ui.calls())
        if (call.type == platform::RecordedCall::Type::confirm && call.text == claims::save::kAbandonChanges)
          return false;
      return session.Saved && !session.Cancelled && !form->isVisible();
    };
    work(s);
    if (form->isVisible()) {
      if (form->logic().editing()) ui.answerNext(platform::ModalResult::yes);  // abandon the changes
      form->close();
      QApplication::processEvents();
    }
    EXPECT_FALSE(form->isVisible());
    form->UnInitializeForm(session, false);
    headerTable.Unlock();
    headerTable.Close();
  }

  std::unique_ptr<TfrmClaimEntryUB92> form;
  long header = 0, payer = 0, second = 0, third = 0, line = 0, occurrence = 0, span = 0, value = 0;
  long svd = 0, cob1 = 0, moa1 = 0, cob2 = 0, moa2 = 0, lineCas = 0;
};

// One table of the claim as the form binds it.
class ClaimTable : public reference::testing::TypedForm {
 public:
  ClaimTable(std::string table, Binds binds, FieldOf fieldOf, Editor edit)
      : table_(std::move(table)), binds_(std::move(binds)), fieldOf_(std::move(fieldOf)), edit_(std::move(edit)) {}
  std::string Table() const override { return table_; }
  void Edit(std::int32_t, const std::function<void(Session&)>& work) override { edit_(binds_, fieldOf_, work); }

 private:
  std::string table_;
  Binds binds_;
  FieldOf fieldOf_;
  Editor edit_;
};

TEST_F(ClaimFormTypedFields, EveryTypedFieldOfTheClaimRoundTripsThroughTheForm) {
  const Editor editor = [this](const Binds& binds, const FieldOf& fieldOf, const Work& work) {
    edit(binds, fieldOf, work);
  };
  // The controls of one row: the payer panels and the COB payer frames bind
  // a payer's fields by its row, the frames' lists by their type (CP and MP
  // of payer 1, CS and MS of payer 2).
  auto child = [](const char* prefix, const char* type, int row = 1) {
    return [prefix = std::string(prefix), type = std::string(type), row](const ControlSpec& c) {
      if (c.linkedField.rfind(prefix + "_", 0) != 0 || c.cls == framework::ControlClass::Anchor) return false;
      const Bound b = BindingOf(c);
      return b.row == row && b.type == type;
    };
  };
  auto childField = [](const ControlSpec& c) { return BindingOf(c).field; };
  struct Table {
    const char* alias;
    long* recNo;
    Binds binds;
    FieldOf fieldOf;
  };
  const Table tables[] = {
      // The header through the master panel; its totals are the lines' sums,
      // written by every save, and stay out.
      {"BCCLAIM", &header,
       [](const ControlSpec& c) {
         return !c.fieldName.empty() && c.linkedField.empty() && c.cls != framework::ControlClass::Anchor &&
                c.name.rfind("Total", 0) != 0;
       },
       [](const ControlSpec& c) { return c.fieldName; }},
      {"BCCPAYER", &payer, child("CP", ""), childField},
      {"BCCPAYER", &second, child("CP", "", 2), childField},
      {"BCCPAYER", &third, child("CP", "", 3), childField},
      {"BCLINES", &line, child("L", ""), childField},
      {"BCCCODES", &occurrence, child("CD", "O"), childField},
      {"BCCCODES", &span, child("CD", "S"), childField},
      {"BCCCODES", &value, child("CD", "V"), childField},
      {"BCLINESC", &svd, child("LC", ""), childField},
      {"BCCOB", &cob1, child("CO", "CP"), childField},
      {"BCCOB", &moa1, child("CO", "MP"), childField},
      {"BCCOB", &cob2, child("CO", "CS"), childField},
      {"BCCOB", &moa2, child("CO", "MS"), childField},
      {"BCCOB", &lineCas, child("CO", "CL"), childField},
  };
  // What is stored is the question here: each value is typed and stays in
  // view until the form accepts it, so a full field's advance (the focus on
  // to the next field, perhaps on another page) is off; it has tests of its own.
  const bool autoTab = core::core().settings.AutoTabInForms;
  core::core().settings.AutoTabInForms = false;
  for (const Table& t : tables) {
    SCOPED_TRACE(t.alias);
    ClaimTable form(t.alias, t.binds, t.fieldOf, editor);
    reference::testing::CheckTypedFields(form, static_cast<std::int32_t>(*t.recNo), ui);
  }
  core::core().settings.AutoTabInForms = autoTab;
}

// Texts pasted as a spreadsheet gives them (a line break after the cell, a
// line break or a tab inside, small letters): the claim stores each on one
// line, in the edit's capitals, as a typed value.
TEST_F(ClaimFormTypedFields, PastedTextsAreStoredOnOneLineInCapitals) {
  const Editor editor = [this](const Binds& binds, const FieldOf& fieldOf, const Work& work) {
    edit(binds, fieldOf, work);
  };
  const Binds headerControls = [](const ControlSpec& c) {
    return !c.fieldName.empty() && c.linkedField.empty() && c.cls != framework::ControlClass::Anchor;
  };
  const Binds firstPayer = [](const ControlSpec& c) {
    return c.linkedField.rfind("CP_", 0) == 0 && c.cls != framework::ControlClass::Anchor &&
           BindingOf(c).row == 1 && BindingOf(c).type.empty();
  };
  ClaimTable claim("BCCLAIM", headerControls, [](const ControlSpec& c) { return c.fieldName; }, editor);
  reference::testing::CheckPastedTexts(claim, static_cast<std::int32_t>(header), ui,
                                       {{"C_PATLNAME", "SMITH\nJONES", "SMITH JONES"},
                                        {"C_PATCITY", "austin\r\ntx\r\n", "AUSTIN TX"}});
  ClaimTable payers("BCCPAYER", firstPayer, [](const ControlSpec& c) { return BindingOf(c).field; }, editor);
  reference::testing::CheckPastedTexts(payers, static_cast<std::int32_t>(payer), ui,
                                       {{"CP_CERT", "1EG4\tTE5MK73", "1EG4 TE5MK73"}});
}

// The zips and the phone, masked edits: typed with 9 digits, 5 digits and
// nothing, saved and reopened, the row holds their digits; a stored value
// goes through open and Save as it is; with the non-ZIP postal codes on a
// foreign postal code is kept as typed.
TEST_F(ClaimFormTypedFields, ZipsAndPhonesAreStoredAsTheirDigits) {
  auto typeInto = [this](const char* control, const std::string& keys) {
    framework::testing_support::TypeIntoControl(form->view(), InstitutionalClaimControls(), control, keys);
  };
  auto session = [&](const std::function<void()>& work) {
    edit([](const ControlSpec&) { return false; }, [](const ControlSpec&) { return std::string(); },
         [&](reference::testing::TypedForm::Session& s) {
           work();
           s.Accept();
           EXPECT_TRUE(s.Accepted());
         });
  };
  auto storedHeader = [this](const char* field) { return stored("BCCLAIM", header, field); };
  auto storedPayer = [this](const char* field) { return stored("BCCPAYER", payer, field); };
  const struct {
    const char *zip, *storedZip, *phone, *storedPhone;
  } cases[] = {{"123456789", "123456789", "5125550102", "5125550102"},
               {"12345", "12345", "", ""},
               {"", "", "2145550199", "2145550199"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.zip);
    session([&] {
      typeInto("PatZip", k.zip);
      typeInto("ExtInsZip1", k.zip);
      typeInto("PatPhone", k.phone);
    });
    EXPECT_EQ(storedHeader("C_PATZIP"), k.storedZip);
    EXPECT_EQ(storedPayer("CP_IZIP"), k.storedZip);
    EXPECT_EQ(storedHeader("C_PATPHONE"), k.storedPhone);
    // Reopened and saved again: as stored.
    std::string shownZip;
    session([&] { shownZip = form->view().value("PatZip"); });
    EXPECT_EQ(shownZip, k.storedZip);
    EXPECT_EQ(storedHeader("C_PATZIP"), k.storedZip);
    EXPECT_EQ(storedPayer("CP_IZIP"), k.storedZip);
    EXPECT_EQ(storedHeader("C_PATPHONE"), k.storedPhone);
    EXPECT_EQ(storedHeader("C_FACZIP"), "");
  }
  c->settings.EnableUB92NonZipPostalCodes = true;
  form = std::make_unique<TfrmClaimEntryUB92>(*c, ui);
  form->logic().headerSource = [this](const framework::ClaimSession&) { return &headerTable; };
  session([&] {
    typeInto("PatZip", "K1A 0B6");
    typeInto("ExtInsZip1", "SW1A-1AA");
  });
  EXPECT_EQ(storedHeader("C_PATZIP"), "K1A 0B6");
  EXPECT_EQ(storedPayer("CP_IZIP"), "SW1A-1AA");
}

}  // namespace
}  // namespace claims::institutional::form::qt
