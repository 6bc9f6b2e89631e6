/*
 * Opens a stored claim with the field exit registered on it and sends the view's focus events
 * through the form's handler binder. A test adds its rows first; Open then loads the claim, opens
 * the edit engine, builds the context and registers the handlers, in that order. CloseClaim undoes
 * this so the same test can open another claim.
 */
#include "claims/institutional/field_exit/tests/exit_fixture.h"

#include "edits/edit_engine.h"

namespace claims::institutional::field_exit::testing_support {

void ExitTest::SetUp() {
  SetUpExit({"Edit Rules", "Revenue Codes", "Revenue Code Assignments", "Types of Bill"}, table);
  doc->view = view.get();
}

void ExitTest::TearDown() {
  // The handlers go before the context, since their destructor asks the exit for its form.
  handlers.reset();
  context.reset();
  TearDownExit();
}

void ExitTest::AddRevenueCode(const std::string& code, double charge, bool accommodation) {
  addRow("REVCODE", {{"REV_CODE", code}, {"REV_DESC", "Code " + code}, {"REV_CHGS", std::to_string(charge)}});
  if (!accommodation) return;
  // The detail flag sends the accommodation test to the assignments.
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("REVCODE");
  t.Open();
  // The row added above is taken to be the last one, so the flag lands on the new code.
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
    // These lambdas hold the raw context pointer, so focus may move only while the context lives;
    // the next Open replaces them.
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
  // Entries of the closed claim must not show up in the next one's checks.
  list = edits::TEditValidationList();
}

int ExitTest::RowsOf(const char* alias) {
  const DATA4 d = d4open(other, (data + alias).c_str());
  int n = 0;
  // Counts the undeleted rows of the whole table, whatever their claim; an empty table ends the
  // loop at once and gives 0.
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
    if (!d4deleted(d)) ++n;
  d4close(d);
  return n;
}

}  // namespace claims::institutional::field_exit::testing_support
