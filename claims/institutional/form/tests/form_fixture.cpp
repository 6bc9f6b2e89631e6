/*
 * Sets up the world the form tests run in and takes it down again. SetUp creates the scratch
 * tables, and makeForm builds a headless view and the form over it. openClaim and newClaim fill
 * the shared session and pass it to InitializeForm. Both make the form only when there is none
 * yet, so a test can change settings or call makeForm itself beforehand. The session stays a
 * member because TearDown hands the same one back to UnInitializeForm.
 */
#include "claims/institutional/form/tests/form_fixture.h"

namespace claims::institutional::form::testing_support {

void FormTest::SetUp() {
  DocumentTest::SetUp();
  // The reference files the header handlers read.
  CreateTables({"System Counters", "Edit Rules", "Patients", "Payers", "Institutional Providers"});
  // The physician file the reference-ID groups read.
  CreateTables({"Physicians"});
  addRow("UTILMAST", {{"ID_3", "500"}});
  c->SessionUserID = "CLERK1";
}

void FormTest::TearDown() {
  // A test may have made no form, or already have ended its session; only a form that still has
  // one is uninitialized.
  if (form && form->session()) form->UnInitializeForm(session, false);
  // The form was built on a reference to the view, so it has to go first.
  form.reset();
  view.reset();
  DocumentTest::TearDown();
}

void FormTest::makeForm() {
  view = std::make_unique<framework::HeadlessFormView>(InstitutionalClaimControls());
  form = std::make_unique<InstitutionalClaimForm>(*c, ui, *view);
  form->headerSource = [this](const framework::ClaimSession&) { return &headerTable; };
  // Grid cells stand for pixels: a column is 100 wide, a row 30 high.
  form->window.box = [](std::string_view control) {
    // A control at column 3 with a span of 2 gets left 300 and width 200; an unknown name gets an
    // empty box.
    const framework::ControlSpec* s = InstitutionalClaimControls().find(control);
    if (!s) return ControlBox{};
    return ControlBox{s->place.column * 100, s->place.row * 30, s->place.columnSpan * 100, 24};
  };
  form->window.close = [this] { ++closes; };
}

bool FormTest::openClaim(long n, bool readOnly, bool useListTable) {
  if (!form) makeForm();
  openDocument(n);
  // A fresh session drops flags left over from an earlier open in the same test.
  session = framework::ClaimSession{};
  session.ExistingClaim = true;
  session.ReadOnly = readOnly;
  session.UseListTable = useListTable;
  session.ClaimNumber = n;
  session.Gate.Open(readOnly, useListTable);
  return form->InitializeForm(session);
}

bool FormTest::newClaim() {
  if (!form) makeForm();
  headerTable.DataBaseName = core::kMainDataBaseName;
  headerTable.SetFileAlias("BCCLAIM");
  headerTable.Open();
  session = framework::ClaimSession{};
  session.Gate.Open(false, false);
  return form->InitializeForm(session);
}

void FormTest::bindHandlers() {
  InstitutionalClaimForm* f = form.get();
  for (const framework::ControlSpec& c : InstitutionalClaimControls().controls()) {
    // The name is copied into the handlers because they run long after this loop. They also hold
    // the raw form pointer, so they must not run once the form is reset.
    const std::string name = c.name;
    view->setHandlers(name, [f, name] { f->ControlEnter(name); }, [f, name] { f->ControlExit(name); });
  }
}

std::map<std::string, std::string> FormTest::files() {
  // Open tables are flushed first, so the snapshot of the folder includes what the form has
  // written but still buffers.
  if (form)
    for (dbaccess::TCBTable* t : form->document().tables.All())
      if (t->IsOpen()) t->Flush();
  return snapshot();
}

long FormTest::rows(const char* alias) {
  const DATA4 d = d4open(other, (data + alias).c_str());
  const long n = d4recCount(d);
  d4close(d);
  return n;
}

}  // namespace claims::institutional::form::testing_support
