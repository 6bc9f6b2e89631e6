#include "claims/institutional/field_exit/tests/exit_fixture.h"

#include "core/forms/control_tag.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/ncci_state.h"

namespace claims::institutional::field_exit::testing_support {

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
  for (const framework::ControlSpec& c : table.controls()) {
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
