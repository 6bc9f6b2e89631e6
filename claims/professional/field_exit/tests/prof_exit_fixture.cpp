/*
 * Builds a working claim form around a few controls so that field exits run against real tables.
 * Open fills the claim first, then makes the form context, registers the field exit on it and
 * wires the view's events last, because those closures use the context. TearDown releases the
 * handlers before the context they were registered on.
 */
#include "claims/professional/field_exit/tests/prof_exit_fixture.h"

#include "edits/edit_engine.h"

namespace claims::professional::field_exit::testing_support {

void ProfessionalExitTest::SetUp() { SetUpExit({"Edit Rules", "Professional Providers", "Payers"}, table); }

void ProfessionalExitTest::TearDown() {
  handlers.reset();
  context.reset();
  TearDownExit();
}

void ProfessionalExitTest::Open(const core::testing::FieldValues& header, const document::testing_support::Rows& rows,
                                bool readOnly) {
  doc->gate.Open(readOnly, false);
  ASSERT_TRUE(open("N", rows));
  for (const auto& [field, value] : header) {
    // Numeric fields go through std::stod, which throws on empty or non-numeric text, so a test
    // must give a real number here.
    if (headerTable.FieldType(field) == 'N')
      headerTable.ReplaceFloat(field, std::stod(value));
    else
      headerTable.ReplaceString(field, value);
  }
  headerTable.Flush();
  engineOpen = edits::OpenEditEngine("");
  ASSERT_TRUE(engineOpen);
  context = std::make_unique<form::ProfessionalFormContext>(*view, guards, *doc);
  context->readOnly = readOnly;
  // Answering true lets the save button go on to close the form.
  context->hooks.save = [this](const form::SaveRequest&) {
    ++saves;
    return true;
  };
  handlers = RegisterProfessionalFieldExit(*context, table, list, refs, &ui);
  handlers->buttons.closeForm = [this] { ++closes; };
  for (const framework::ControlSpec& c : table.controls()) {
    const std::string name = c.name;
    form::ProfessionalFormContext* ctx = context.get();
    // As the form does: a control's own handlers, else the field exit.
    view->setHandlers(
        name, [ctx, name] { ctx->handlers.Run(name, framework::ControlEvent::Enter); },
        [ctx, name] {
          if (!ctx->handlers.Run(name, framework::ControlEvent::Exit) && ctx->hooks.fieldExit)
            ctx->hooks.fieldExit(name);
        });
  }
}

}  // namespace claims::professional::field_exit::testing_support
