// The professional claim form in the table check of typed fields: for each
// table the form edits (the header through the master panel, the payer,
// line, line extension, adjudication and adjustment rows through their
// LinkedFields), every date, number and logical control of one stored row
// keeps its value through load and Save, keeps a blank blank and refuses
// what cannot be read. The form is opened as the edit cycle opens it: the
// preparation, the first activation, then the user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "claims/document/testing/lob_control_file.h"
#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/tests/window_test.h"
#include "claims/professional/form/form_controls.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "claims/save/edit_status.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/testing/typed_fields_table.h"
#include "core/create_tables.h"
#include "core/control_lists.h"

namespace claims::professional::form::qt {
namespace {

using namespace claims::professional::document::testing_support;
using framework::ControlSpec;
using framework::LinkedBinding;

// Which controls of the form show the stored row: a table, and for the
// child tables the row type and the in-memory row (0: the first shown, the
// current line's, the first payer's).
struct RowChoice {
  std::string table;
  std::string type;  // the binding's row type ("" for none)
  int row = 0;       // the binding's row (0 the first, 1 payer 2's, 2 payer 3's)
  std::string cmnType{};  // the certificate's code, whose pages show its answers
};

class ClaimFormTypedFields : public testing_support::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    // A claim with COB on, one payer and one line with its companions.
    addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "ERR"}, {"LOCATION", "CL"}, {"C_COBIND", "Y"},
                       {"C_LOB", "MCB"}, {"C_PCN", "TYPED001"}, {"C_PATLNAME", "SMITH"}, {"MEDIA", "P"}});
    FieldValues payer = MedicarePayer();
    rows["BSCPAYER"] = addRow("BSCPAYER", payer);
    // A second payer with its ID: values typed into the second payer's
    // controls then make no claim finding that stops the save.
    FieldValues second = Payer("02");
    second.push_back({"CP_PAYID", "62308"});
    second.push_back({"CP_PAYLOB", "COM"});
    rows["BSCPAYER.02"] = addRow("BSCPAYER", second);
    FieldValues third = Payer("03");
    third.push_back({"CP_PAYID", "84980"});
    third.push_back({"CP_PAYLOB", "BS"});
    rows["BSCPAYER.03"] = addRow("BSCPAYER", third);
    FieldValues l = Line(1);
    l.push_back({"L_ATT_CPO", "L"});
    l.push_back({"L_FROM", "20261201"});
    l.push_back({"L_CHARGES", "100"});
    l.push_back({"L_UNITS", "1"});
    rows["BSLINES"] = addRow("BSLINES", l);
    // Each row also holds a text, so that a typed field left blank does not
    // empty it (an empty companion or adjustment row goes at the close).
    FieldValues ext = Keyed(1);
    ext.push_back({"LA_PROCDSC", "OFFICE VISIT"});
    rows["BSLINESA"] = addRow("BSLINESA", ext);
    // Every line attachment of the first line: their pages show with the line.
    FieldValues attach = Keyed(1);
    for (const char* flag : {"A_AMB_FLG1", "A_CLI_FLG1", "A_POD_FLG1", "A_CHI_FLG1", "A_MAM_FLG1", "A_EPO_FLG1",
                             "A_LPT_FLG1", "A_DEN_FLG1"})
      attach.push_back({flag, "L"});
    rows["BSATTACH"] = addRow("BSATTACH", attach);
    // A certificate of medical necessity on the first line: its code (set
    // by each case) shows the pages of its answers.
    c->settings.Enable1500CmnAttachmentSupport = true;
    std::ofstream(data + "BSPRCCTL.CTL", std::ios::binary) << "MCB 99213 CMN L    X      \r\n";
    ASSERT_TRUE(core::LoadAttachmentTriggerFile(data + "BSPRCCTL.CTL", core::AttachmentTriggers()));
    FieldValues cmn = Keyed(1);
    cmn.push_back({"D_CMN_FLG1", "X"});
    cmn.push_back({"D_CMNTYPE", "04.04B"});
    cmn.push_back({"D_ORDRLN", "WELBY"});
    rows["BSATTCHD"] = addRow("BSATTCHD", cmn);
    FieldValues svd = Svd(1, 1);
    svd.push_back({"LC_PROC", "99213"});
    rows["BSLINESC"] = addRow("BSLINESC", svd);
    for (const char* type : {"CP", "MP", "CL"}) {
      FieldValues cob = std::string_view(type) == "CL" ? Cob(type, 1, 1, 1) : Cob(type, 0, 0, 1);
      cob.push_back({std::string_view(type) == "MP" ? "CO_AMTCD" : "CO_GRPCD", "CO"});
      rows[std::string("BSCOB.") + type] = addRow("BSCOB", cob);
    }
    OpenHeaderTable();
  }
  void TearDown() override {
    core::AttachmentTriggers().clear();
    DocumentTest::TearDown();
  }

  std::map<std::string, long> rows;
};

// What a window shows at the start of a session, a line a control: the
// focus, the pages in front, which controls show and take input, and the
// values.
std::vector<std::string> OpeningState(TfrmClaimEntry1500& w) {
  std::vector<std::string> state{"focus " +
                                 (w.focusWidget() ? w.focusWidget()->objectName().toStdString() : std::string())};
  for (const ControlSpec& c : ClaimForm1500Controls().controls()) {
    QWidget* widget = w.view().widget(c.name);
    if (!widget) continue;
    std::string line = c.name + (widget->isVisibleTo(&w) ? " shown" : " hidden") +
                       (widget->isEnabled() ? "" : " disabled") + " '" + w.view().value(c.name) + "'";
    if (auto* pages = qobject_cast<QTabWidget*>(widget)) {
      line += " page " + std::to_string(pages->currentIndex()) + " tabs ";
      for (int i = 0; i < pages->count(); ++i) line += pages->isTabVisible(i) ? '1' : '0';
    }
    state.push_back(std::move(line));
  }
  return state;
}

// The form opened on the claim for each session, its controls of one row.
// One window serves the sessions, as the edit cycle keeps its window from
// claim to claim: a window costs more to build than a session to run. What
// it keeps from its last session (the pages in front, the focus) is put
// back as a new window has it; a payer page left in front makes a later tab
// click append an empty payer row. After the sessions the window must open
// on the row as a new window does.
// Whether every page that holds the control has its tab shown.
bool OnShownPages(QWidget* control) {
  for (QWidget* w = control; w && w->parentWidget(); w = w->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
      if (const int index = tabs->indexOf(w); index >= 0 && !tabs->isTabVisible(index)) return false;
  return true;
}

class ClaimFormTypedForm : public reference::testing::TypedForm {
 public:
  ClaimFormTypedForm(core::Core& core, platform::RecordingInteraction& ui, dbaccess::TCBTable& header,
                     RowChoice choice)
      : core_(core), ui_(ui), header_(header), choice_(std::move(choice)) {}
  std::string Table() const override { return choice_.table; }

  // After its sessions the window opens on the row as a new one does. The
  // first session settles what the last values left (the totals of the
  // lines, written at the close).
  void ExpectOpensAsNew(std::int32_t recNo) {
    Edit(recNo, [](Session&) {});
    Edit(recNo, [](Session&) {});
    const std::vector<std::string> reused = std::move(opened_);
    window_.reset();
    pages_.clear();
    Edit(recNo, [](Session&) {});
    ASSERT_EQ(reused.size(), opened_.size());
    for (std::size_t i = 0; i < reused.size(); ++i)
      EXPECT_EQ(reused[i], opened_[i]) << "the window kept this from its earlier sessions";
  }

  void Edit(std::int32_t, const std::function<void(Session&)>& work) override {
    if (!window_) {
      window_ = std::make_unique<TfrmClaimEntry1500>(core_, ui_);
      window_->logic().headerTable = [this](const framework::ClaimSession&) { return &header_; };
      for (QTabWidget* pages : window_->findChildren<QTabWidget*>()) pages_.emplace_back(pages, pages->currentIndex());
    }
    TfrmClaimEntry1500& w = *window_;
    for (const auto& [pages, index] : pages_) pages->setCurrentIndex(index);
    ASSERT_TRUE(header_.Seek(S(kClaim)));
    ASSERT_TRUE(header_.RecordLock());
    framework::ClaimSession session;
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    ASSERT_TRUE(w.logic().InitializeForm(session));
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ran = true;
      opened_ = OpeningState(w);
      Session s;
      for (const ControlSpec& c : ClaimForm1500Controls().controls()) {
        QWidget* widget = w.view().widget(c.name);
        if (!widget || !Shows(c)) continue;
        // A certificate field answered on several forms' pages: the control
        // on a page the certificate's code shows.
        QWidget*& chosen = s.Controls[Field(c)];
        if (chosen && OnShownPages(chosen)) continue;
        chosen = widget;
        if (c.shownNarrowerBecause.empty()) {
          s.ShownNarrower.erase(Field(c));
        } else {
          s.ShownNarrower.insert(Field(c));
        }
      }
      s.Accept = [&w] {
        auto* save = qobject_cast<QPushButton*>(w.view().widget("BtnSave"));
        if (!save->isEnabled()) {
          // A claim saved clean opens without edit mode: Save comes with a change.
          w.view().showPage("tabPatient");
          auto* name = qobject_cast<QLineEdit*>(w.view().widget("PatLName"));
          name->setFocus();
          name->selectAll();
          QTest::keyClicks(name, name->text() == QStringLiteral("A") ? QStringLiteral("B") : QStringLiteral("A"));
        }
        QTest::mouseClick(save, Qt::LeftButton);
        QApplication::processEvents();
      };
      // Taken: saved, and closed as saved, without the abandon question.
      s.Accepted = [&w, this] {
        for (const platform::RecordedCall& call : ui_.calls())
          if (call.type == platform::RecordedCall::Type::confirm && call.text == claims::save::kAbandonChanges)
            return false;
        return w.logic().saved() && !w.isVisible();
      };
      try {
        work(s);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "thrown while shown: " << e.what();
      }
      if (w.isVisible()) {
        session.ForceClose = true;  // abandons what is left without asking
        w.logic().RequestClose();
      }
    });
    w.logic().ShowModal(session);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(w.isVisible()) << "the form did not close";
    w.logic().UnInitializeForm(session, false);
    header_.Unlock();
    if (QWidget* focused = w.focusWidget()) focused->clearFocus();
  }

 private:
  static std::string Field(const ControlSpec& c) {
    if (!c.fieldName.empty()) return c.fieldName;
    LinkedBinding b;
    framework::TryResolveLinkedField(framework::ProfessionalPrefixes(), framework::BindingText(c), {}, b);
    return b.fieldName;
  }
  bool Shows(const ControlSpec& c) const {
    if (!framework::IsDataClass(c.cls) || c.cls == framework::ControlClass::Anchor) return false;
    // The total units follow the lines at every open: no value of its own.
    if (c.name == "TotalUnitsDays") return false;
    if (choice_.table == "BSCLAIM") return !c.fieldName.empty();
    if (c.linkedField.empty() || !c.fieldName.empty()) return false;
    LinkedBinding b;
    if (!framework::TryResolveLinkedField(framework::ProfessionalPrefixes(), framework::BindingText(c), {}, b))
      return false;
    return b.table == choice_.table && b.rowIndex == choice_.row && b.typeCode() == choice_.type;
  }

  core::Core& core_;
  platform::RecordingInteraction& ui_;
  dbaccess::TCBTable& header_;
  RowChoice choice_;
  std::unique_ptr<TfrmClaimEntry1500> window_;
  std::vector<std::pair<QTabWidget*, int>> pages_;  // as a new window has them
  std::vector<std::string> opened_;  // as the last session opened
};

TEST_F(ClaimFormTypedFields, EveryTypedControlOfTheFormKeepsItsValue) {
  const struct {
    RowChoice choice;
    const char* row;
  } cases[] = {
      {{"BSCLAIM", ""}, ""},
      {{"BSCPAYER", ""}, "BSCPAYER"},
      {{"BSCPAYER", "", 1}, "BSCPAYER.02"},
      {{"BSCPAYER", "", 2}, "BSCPAYER.03"},
      {{"BSATTACH", ""}, "BSATTACH"},
      // Certificates whose pages answer in dates, whole numbers and numbers
      // with decimals.
      {{"BSATTCHD", "", 0, "484.2"}, "BSATTCHD"},
      {{"BSATTCHD", "", 0, "484.03"}, "BSATTCHD"},
      {{"BSATTCHD", "", 0, "10.03"}, "BSATTCHD"},
      {{"BSLINES", ""}, "BSLINES"},
      {{"BSLINESA", ""}, "BSLINESA"},
      {{"BSLINESC", ""}, "BSLINESC"},
      {{"BSCOB", "CP"}, "BSCOB.CP"},
      {{"BSCOB", "MP"}, "BSCOB.MP"},
      {{"BSCOB", "CL"}, "BSCOB.CL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice.table + " " + c.choice.type + " row " + std::to_string(c.choice.row) + " " +
                 c.choice.cmnType);
    ClaimFormTypedForm form(*this->c, ui, headerTable, c.choice);
    const long recNo = *c.row ? rows.at(c.row) : 1;
    if (!c.choice.cmnType.empty()) {
      reference::testing::TypedField code{"BSATTCHD", "D_CMNTYPE", 'C', 6, 0};
      std::string image = c.choice.cmnType;
      image.resize(6, ' ');
      reference::testing::StoreImage("BSATTCHD", static_cast<std::int32_t>(recNo), code, image);
    }
    reference::testing::CheckTypedFields(form, static_cast<std::int32_t>(recNo), ui);
    form.ExpectOpensAsNew(static_cast<std::int32_t>(recNo));
  }
}

// Texts pasted as a spreadsheet gives them (a line break after the cell, a
// line break inside, small letters): the claim stores each on one line, in
// the edit's capitals, as a typed value.
TEST_F(ClaimFormTypedFields, PastedTextsAreStoredOnOneLineInCapitals) {
  ClaimFormTypedForm claim(*c, ui, headerTable, {"BSCLAIM", ""});
  reference::testing::CheckPastedTexts(claim, 1,
                                       ui, {{"C_PATADDR1", "12 main st\nAPT 3\r\n", "12 MAIN ST APT 3"},
                                            {"C_PATLNAME", "o\r\nbrien", "O BRIEN"}});
  ClaimFormTypedForm payers(*c, ui, headerTable, {"BSCPAYER", ""});
  reference::testing::CheckPastedTexts(payers, static_cast<std::int32_t>(rows.at("BSCPAYER")), ui,
                                       {{"CP_INSID", "ABC\r\n123", "ABC 123"}});
}

}  // namespace
}  // namespace claims::professional::form::qt
