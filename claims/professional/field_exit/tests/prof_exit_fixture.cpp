#include "claims/professional/field_exit/tests/prof_exit_fixture.h"

#include "core/forms/control_tag.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/ncci_state.h"

namespace claims::professional::field_exit::testing_support {

void ProfessionalExitTest::SetUp() {
  DocumentTest::SetUp();
  CreateTables({"Edit Rules", "Professional Providers", "Payers"});
  core::core().folders = c->folders;
  core::core().settings = core::Settings();
  edits::ResetEditEngine();
  edits::ResetNcciLoaderState();
  view = std::make_unique<framework::HeadlessFormView>(table);
}

void ProfessionalExitTest::TearDown() {
  handlers.reset();
  context.reset();
  if (engineOpen) edits::CloseEditEngine();
  edits::ResetEditEngine();
  edits::ResetNcciLoaderState();
  core::core().settings = core::Settings();
  core::core().folders = core::Folders();
  core::core().ProcessingRunCancelled = false;
  DocumentTest::TearDown();
}

void ProfessionalExitTest::AddRule(const ExitRule& r) {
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
  t.ReplaceString("NAME", "P" + std::to_string(seq));
  t.ReplaceString("LEVEL", "9");
  t.ReplaceString("STATUS", "P");
  t.ReplaceBoolean("FATAL", r.fatal);
  t.ReplaceMemo("EDIT", r.edit);
  t.ReplaceMemo("MESSAGE", r.message);
  ASSERT_TRUE(t.AppendEnd());
  t.Close();
}

void ProfessionalExitTest::Open(const core::testing::FieldValues& header, const document::testing_support::Rows& rows,
                                bool readOnly) {
  doc->gate.Open(readOnly, false);
  ASSERT_TRUE(open("N", rows));
  for (const auto& [field, value] : header) {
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

void ProfessionalExitTest::Type(const std::string& control, const std::string& text, const std::string& next) {
  view->setFocus(control);
  view->setValue(control, text);
  view->setFocus(next);
}

const edits::TEditValidationRecord* ProfessionalExitTest::EntryFor(const std::string& linkedName, int line) const {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].LinkedName == linkedName && list[i].RowKeyA == line) return &list[i];
  return nullptr;
}

}  // namespace claims::professional::field_exit::testing_support
