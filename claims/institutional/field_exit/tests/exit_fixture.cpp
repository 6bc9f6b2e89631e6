#include "claims/institutional/field_exit/tests/exit_fixture.h"

#include "core/forms/control_tag.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/ncci_state.h"

namespace claims::institutional::field_exit::testing_support {

using framework::ControlClass;
using framework::ControlSpec;
using framework::RowColumn;
using framework::RowStem;

framework::ControlTable SmallInstitutionalForm() {
  framework::ControlTable t("frmClaimEntryUB92");
  auto add = [&](ControlSpec spec) { t.add(std::move(spec)); };
  add({.name = "ScrollBoxPatient", .cls = ControlClass::Panel});
  add({.name = "LOB", .cls = ControlClass::Edit, .parent = "ScrollBoxPatient", .tabOrder = 0,
       .fieldName = "C_LOB", .handlers = framework::hrExit});
  add({.name = "TOB", .cls = ControlClass::Edit, .parent = "ScrollBoxPatient", .tabOrder = 1,
       .fieldName = "C_TOB", .handlers = framework::hrExit});
  add({.name = "ScrollBoxLines", .cls = ControlClass::Panel});
  const std::uint32_t line = core::forms::MakeControlTag(200, 0);
  auto cell = [&](const char* name, const char* field, ControlClass cls, int decimals = 0) {
    return RowColumn{ControlSpec{.name = std::string(name) + "#", .cls = cls, .parent = "ScrollBoxLines",
                                 .tabOrder = framework::ControlTable::kNextTabOrder, .tag = line,
                                 .linkedField = std::string(field) + "(#)", .decimals = decimals,
                                 .handlers = framework::hrOwnEnter | framework::hrOwnExit},
                     1};
  };
  t.addRows(RowStem{.group = "lines",
                    .columns = {cell("Revcd", "L_REVCD", ControlClass::Edit),
                                cell("HCPCS", "L_HCPCS", ControlClass::Edit),
                                cell("Mod1", "L_MOD1", ControlClass::Edit),
                                cell("Rate", "L_RATE", ControlClass::NumEdit, 2),
                                cell("ServDate", "L_SERVDATE", ControlClass::DateEdit),
                                cell("Units", "L_UNITS", ControlClass::NumEdit),
                                cell("TotChgs", "L_TOTCHGS", ControlClass::NumEdit, 2),
                                cell("NonCovChgs", "L_NCOVCHGS", ControlClass::NumEdit, 2)},
                    .count = 8});
  add({.name = "ScrollBoxLineExt", .cls = ControlClass::Panel});
  add({.name = "FL49", .cls = ControlClass::Edit, .parent = "ScrollBoxLineExt", .tabOrder = 200,
       .linkedField = "L_FL49", .handlers = framework::hrOwnExit});
  add({.name = "ScrollBoxDiagnosis", .cls = ControlClass::Panel});
  const std::uint32_t code = core::forms::MakeControlTag(60, 0, false, true);
  t.addRows(RowStem{.group = "condition codes",
                    .columns = {RowColumn{ControlSpec{.name = "CondCode#", .cls = ControlClass::Edit,
                                                      .parent = "ScrollBoxDiagnosis",
                                                      .tabOrder = framework::ControlTable::kNextTabOrder, .tag = code,
                                                      .linkedField = "CD_CODE(#),C",
                                                      .handlers = framework::hrExit}}},
                    .count = 4});
  add({.name = "pnlButtons", .cls = ControlClass::Panel});
  int tab = 300;
  for (const char* b : {"BtnSave", "BtnClose", "BtnSaveWithErrors", "BtnErrorList"})
    add({.name = b, .cls = ControlClass::Button, .parent = "pnlButtons", .tabOrder = tab++});
  add({.name = "lblErrorMessage", .cls = ControlClass::Label, .parent = "pnlButtons"});
  return t;
}

void ExitTest::SetUp() {
  DocumentTest::SetUp();
  CreateTables({"Edit Rules", "Revenue Codes", "Revenue Code Assignments", "Types of Bill"});
  core::core().folders = c->folders;
  core::core().settings = core::Settings();
  edits::ResetEditEngine();
  edits::ResetNcciLoaderState();
  view = std::make_unique<framework::HeadlessFormView>(table);
  doc->view = view.get();
}

void ExitTest::TearDown() {
  handlers.reset();
  context.reset();
  if (engineOpen) edits::CloseEditEngine();
  edits::ResetEditEngine();
  edits::ResetNcciLoaderState();
  core::core().settings = core::Settings();
  core::core().folders = core::Folders();
  DocumentTest::TearDown();
}

void ExitTest::AddRule(const ExitRule& r) {
  static int seq = 0;
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("EDIT");
  t.Open();
  t.AppendStart();
  t.ReplaceString("FILE", r.file);
  t.ReplaceString("FIELD", r.field);
  t.ReplaceString("FF_LEVEL", "F");
  t.ReplaceInteger("SEQ", ++seq);
  t.ReplaceString("NAME", "R" + std::to_string(seq));
  t.ReplaceString("LEVEL", "9");
  t.ReplaceString("STATUS", "P");
  t.ReplaceBoolean("FATAL", r.fatal);
  t.ReplaceMemo("EDIT", r.edit);
  t.ReplaceMemo("MESSAGE", r.message);
  ASSERT_TRUE(t.AppendEnd());
  t.Close();
}

void ExitTest::AddRevenueCode(const std::string& code, double charge, bool accommodation) {
  addRow("REVCODE", {{"REV_CODE", code}, {"REV_DESC", "Code " + code}, {"REV_CHGS", std::to_string(charge)}});
  if (!accommodation) return;
  // The detail flag sends the accommodation test to the assignments.
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("REVCODE");
  t.Open();
  t.GoBottom();
  t.RecordLock();
  t.ReplaceBoolean("REV_DETAIL", true);
  t.Flush();
  t.Close();
  dbaccess::TCBTable a;
  a.DataBaseName = core::kMainDataBaseName;
  a.SetFileAlias("REVL");
  a.Open();
  a.AppendStart();
  a.ReplaceString("REVL_REVCD", code);
  a.ReplaceBoolean("REVL_VALID", true);
  a.ReplaceBoolean("REVL_ACCM", true);
  ASSERT_TRUE(a.AppendEnd());
  a.Close();
}

void ExitTest::Open(long n, bool readOnly) {
  openDocument(n);
  doc->gate.Open(readOnly, false);
  ASSERT_TRUE(load());
  engineOpen = edits::OpenEditEngine("");
  ASSERT_TRUE(engineOpen);
  context = std::make_unique<form::InstitutionalFormContext>(*doc);
  context->readOnly = readOnly;
  handlers = RegisterInstitutionalFieldExit(*context, table, list, refs, &ui);
  for (const ControlSpec& c : table.controls()) {
    const std::string name = c.name;
    form::InstitutionalFormContext* ctx = context.get();
    view->setHandlers(
        name, [ctx, name] { ctx->handlers.Run(name, framework::ControlEvent::Enter); },
        [ctx, name] { ctx->handlers.Run(name, framework::ControlEvent::Exit); });
  }
}

void ExitTest::CloseClaim() {
  handlers.reset();
  context.reset();
  doc->tables.Close(false);
  if (headerTable.IsOpen()) headerTable.Close();
  if (engineOpen) edits::CloseEditEngine();
  engineOpen = false;
  list = edits::TEditValidationList();
}

void ExitTest::Type(const std::string& control, const std::string& text, const std::string& next) {
  view->setFocus(control);
  view->setValue(control, text);
  view->setFocus(next);
}

int ExitTest::RowsOf(const char* alias) {
  const DATA4 d = d4open(other, (data + alias).c_str());
  int n = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
    if (!d4deleted(d)) ++n;
  d4close(d);
  return n;
}

const edits::TEditValidationRecord* ExitTest::EntryFor(const std::string& linkedName, int rowKeyA) const {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].LinkedName == linkedName && list[i].RowKeyA == rowKeyA) return &list[i];
  return nullptr;
}

}  // namespace claims::institutional::field_exit::testing_support
