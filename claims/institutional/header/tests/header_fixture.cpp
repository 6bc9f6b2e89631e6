/*
 * Stores one claim, shows it in a headless view and drives it as a user would. SetUp creates the
 * tables and the LOB list; open then adds the claim and its payer rows, loads them and attaches
 * the handlers, so it has to run before focus, type or key. Typed text runs the Change handlers
 * through the context, while focus moves go through the view, whose callbacks run the Enter and
 * Exit handlers.
 */
#include "claims/institutional/header/tests/header_fixture.h"

#include "claims/framework/typed_store.h"

namespace claims::institutional::header::testing {

using framework::ControlSpec;

namespace {
constexpr long kClaim = 57;
}  // namespace

void HeaderTest::SetUp() {
  DocumentTest::SetUp();
  CreateTables({"Patients", "Payers", "Institutional Providers"});
  WriteLobFile("bclob.ctl", {"MCA", "MEA", "BCA", "COM"});
  common::ResetLobInfoCaches();
}

void HeaderTest::TearDown() {
  // The handlers go before the context they were registered on. The document gives up its raw view
  // pointer before the base teardown, and the view itself is freed last.
  handlers.reset();
  context.reset();
  if (doc) doc->view = nullptr;
  DocumentTest::TearDown();
  view.reset();
}

void HeaderTest::open(const core::testing::FieldValues& headerFields, std::vector<std::string> payerSeqs) {
  addClaim(kClaim, headerFields);
  for (const std::string& seq : payerSeqs)
    addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", seq}});
  openDocument(kClaim);
  view = std::make_unique<framework::HeadlessFormView>(table);
  doc->view = view.get();
  ASSERT_TRUE(load());
  doc->copy.lines.setLimit(document::kMaxLines);
  // The master panel's scatter of the header.
  for (const ControlSpec& c : table.controls())
    if (!c.fieldName.empty())
      view->setValue(c.name, framework::FieldDisplayText(headerTable.DataHandle(), c.fieldName));
  context = std::make_unique<form::InstitutionalFormContext>(*doc);
  // A test may set its own fieldExit before open. The default looks up handlers only when it is
  // called, so it can be built before handlers is assigned below.
  if (!seams.fieldExit)
    seams.fieldExit = [this](std::string_view control) {
      exits.emplace_back(control);
      handlers->access.store(control, true);
    };
  context->controls = &table;
  handlers = RegisterHeaderHandlers(*context, seams);
  for (const ControlSpec& c : table.controls()) {
    const std::string name = c.name;
    view->setHandlers(
        name, [this, name] { context->handlers.Run(name, framework::ControlEvent::Enter); },
        [this, name, data = framework::IsDataClass(c.cls)] {
          // Controls without a handler of their own take the form's common exit.
          if (!context->handlers.Run(name, framework::ControlEvent::Exit) && data) handlers->access.fieldExit(name);
        });
  }
}

void HeaderTest::focus(const std::string& control) { ASSERT_TRUE(view->setFocus(control)) << control; }

void HeaderTest::type(const std::string& control, const std::string& text) {
  view->setValue(control, text);
  if (!context->loading()) context->handlers.Run(control, framework::ControlEvent::Change);
}

void HeaderTest::key(const std::string& control, const std::string& text, const std::string& next) {
  focus(control);
  type(control, text);
  focus(next);
}

std::string HeaderTest::payerField(int slot, const char* field) {
  // Slots count from 0, so slot 0 is payer 1.
  const std::int32_t rec = doc->copy.payers[static_cast<std::size_t>(slot)].recNo;
  return rec == 0 ? std::string() : stored("BCCPAYER", rec, field);
}

}  // namespace claims::institutional::header::testing
