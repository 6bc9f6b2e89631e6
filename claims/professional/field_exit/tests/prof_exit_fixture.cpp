#include "claims/professional/field_exit/tests/prof_exit_fixture.h"

#include "core/forms/control_tag.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/ncci_state.h"

namespace claims::professional::field_exit::testing_support {

using framework::ControlClass;
using framework::ControlSpec;
using framework::RowColumn;
using framework::RowStem;

framework::ControlTable SmallProfessionalForm() {
  framework::ControlTable t("frmClaimEntry1500");
  int tab = 0;
  auto header = [&](const char* name, const char* field, ControlClass cls, std::uint32_t tag = 0) {
    t.add({.name = name, .cls = cls, .parent = "ScrollBoxPatient", .tabOrder = tab++, .tag = tag, .fieldName = field,
           .handlers = framework::hrExit});
  };
  t.add({.name = "ScrollBoxPatient", .cls = ControlClass::Panel});
  header("LOB", "C_LOB", ControlClass::Edit);
  header("PatDOB", "C_PATDOB", ControlClass::DateEdit);
  header("AccidentDate", "C_ACCDATE", ControlClass::DateEdit);
  header("ReturnToWork", "C_RETOWORK", ControlClass::DateEdit, core::forms::MakeControlTag(0, 0, false, false, false, true));
  header("BillProviderID", "C_BILLPROV", ControlClass::Edit);
  header("BillProviderRecSeq", "C_BILLSEQ", ControlClass::NumEdit);
  header("BillProviderType", "C_BILLTYPE", ControlClass::Edit);
  header("BillProviderPayerID", "C_BILLPAY", ControlClass::Edit);
  header("BillProviderGroupNum", "C_BILLGPNO", ControlClass::Edit);
  header("BillProviderNPI", "C_BILLNPI", ControlClass::Edit);
  header("TotalTotChgs", "C_TOTCHGS", ControlClass::NumEdit);
  t.add({.name = "ScrollBoxPayer", .cls = ControlClass::Panel});
  for (int p = 1; p <= 3; ++p) {
    const std::string n = std::to_string(p);
    const std::uint32_t main = core::forms::MakeControlTag(20 + p, 0, false, true);
    auto payer = [&](const std::string& name, const std::string& field, ControlClass cls, std::uint32_t tag) {
      t.add({.name = name + n, .cls = cls, .parent = "ScrollBoxPayer", .tabOrder = tab++, .tag = tag,
             .linkedField = field + "(" + n + ")", .handlers = framework::hrExit});
    };
    payer("PayerID", "CP_PAYID", ControlClass::Edit, main);
    payer("InsDOB", "CP_DOB", ControlClass::DateEdit, main);
    payer("InsPhone", "CP_IPHONE", ControlClass::PhoneEdit, main);
    payer("PayerLOB", "CP_PAYLOB", ControlClass::Edit, core::forms::MakeControlTag(23 + p, 0));
  }
  t.add({.name = "ScrollBoxLines", .cls = ControlClass::Panel});
  const std::uint32_t line = core::forms::MakeControlTag(200, 0, false, true);
  const std::uint32_t future = core::forms::MakeControlTag(200, 0, false, true, false, true);
  auto cell = [&](const char* name, const char* field, ControlClass cls, std::uint32_t tag, int decimals = 0) {
    return RowColumn{ControlSpec{.name = std::string(name) + "#", .cls = cls, .parent = "ScrollBoxLines",
                                 .tabOrder = framework::ControlTable::kNextTabOrder, .tag = tag,
                                 .linkedField = std::string(field) + "(#)", .decimals = decimals,
                                 .handlers = framework::hrExit},
                     1};
  };
  t.addRows(RowStem{.group = "lines",
                    .columns = {cell("ServDateFrom", "L_FROM", ControlClass::DateEdit, line),
                                cell("ServDateThru", "L_TO", ControlClass::DateEdit, future),
                                cell("ProcCode", "L_HCPCS", ControlClass::Edit, line),
                                cell("Charges", "L_CHARGES", ControlClass::NumEdit, line, 2)},
                    .count = 6});
  t.add({.name = "ScrollBoxLineExt", .cls = ControlClass::Panel});
  t.add({.name = "ShippedDate", .cls = ControlClass::DateEdit, .parent = "ScrollBoxLineExt", .tabOrder = 500,
         .linkedField = "LA_SHIPDDT", .handlers = framework::hrExit});
  t.add({.name = "pnlButtons", .cls = ControlClass::Panel});
  int b = 600;
  for (const char* name : {"BtnClose", "BtnSave", "BtnSaveWithErrors", "BtnErrorList", "BtnCancelRun"})
    t.add({.name = name, .cls = ControlClass::Button, .parent = "pnlButtons", .tabOrder = b++});
  t.add({.name = "lblErrorMessage", .cls = ControlClass::Label, .parent = "pnlButtons"});
  return t;
}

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
  for (const ControlSpec& c : table.controls()) {
    const std::string name = c.name;
    form::ProfessionalFormContext* ctx = context.get();
    view->setHandlers(
        name, [ctx, name] { ctx->handlers.Run(name, framework::ControlEvent::Enter); },
        [ctx, name] { ctx->handlers.Run(name, framework::ControlEvent::Exit); });
  }
}

void ProfessionalExitTest::Type(const std::string& control, const std::string& text, const std::string& next) {
  view->setFocus(control);
  view->setValue(control, text);
  view->setFocus(next);
}

const edits::TEditValidationRecord* ProfessionalExitTest::EntryFor(const std::string& linkedName, int line) const {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].LinkedName == linkedName && list[i].RowKeyC == line) return &list[i];
  return nullptr;
}

}  // namespace claims::professional::field_exit::testing_support
