/*
 * Builds the form that the lookup tests run against and the dialogs that answer in place of a
 * user. LookupTestTable describes the controls page by page; SetUp makes a headless view from
 * them, then the document, the form context and the lookup handlers, and routes the view's enter
 * and exit events to the registered handlers. A lookup that opens a dialog reaches
 * RecordingDialogs, which notes the call and hands back what the test has prepared. The hooks
 * collect stored controls, field exits and edit-mode calls for the assertions.
 */
#include "claims/institutional/lookups/tests/lookup_fixture.h"

#include "core/forms/control_tag.h"

namespace claims::institutional::lookups::testing {

using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;

namespace {

std::string Num(int n) { return std::to_string(n); }

// Fills a table one page at a time: pageOf names the page, and each add after it puts a control
// there on the next free cell.
struct TableBuilder {
  ControlTable& t;
  std::string page;
  int cell = 0;

  // Group and kind are packed into one tag; controls that belong together, such as OccCode1 and
  // OccDate1, share the group. Cells run ten to a row, so the 24th control of a page gets row 2,
  // column 3.
  void add(const std::string& name, int group = 0, int kind = 0, const std::string& field = {},
           ControlClass cls = ControlClass::Edit, int decimals = 0) {
    ControlSpec s;
    s.name = name;
    s.cls = cls;
    s.parent = page;
    s.tabOrder = ControlTable::kNextTabOrder;
    s.tag = core::forms::MakeControlTag(group, kind);
    s.fieldName = field;
    s.decimals = decimals;
    s.place = {.row = cell / 10, .column = cell % 10};  // apart, so a click finds one control
    ++cell;
    t.add(s);
  }
  void hidden(const std::string& name, const std::string& field) {
    ControlSpec s;
    s.name = name;
    s.fieldName = field;
    s.tabOrder = -1;
    t.add(s);
  }
  // Restarts the cells, so places differ within a page but repeat between pages. PageControl1 is
  // the parent of each page and is added to the table before them.
  void pageOf(const std::string& name) {
    page = name;
    cell = 0;
    t.add({.name = name, .cls = ControlClass::Page, .parent = "PageControl1", .caption = name});
  }
};

}  // namespace

ControlTable LookupTestTable() {
  ControlTable t("frmClaimEntryUB92");
  t.add({.name = "PageControl1", .cls = ControlClass::PageControl});
  TableBuilder b{t, {}};

  b.pageOf("tabPatient");
  b.add("PCN", 0, 1, "C_PCN");
  b.add("PatLName", 0, 2, "C_PLNAME");
  b.add("LOB", 0, 0, "C_LOB");
  b.add("TOB", 0, 20, "C_TOB");
  b.add("FedTax", 0, 0, "C_FEDTAX");
  b.add("PCMethod", 0, 0, "C_CDMETHOD");
  b.add("StmtFrom", 0, 0, "C_SERVFROM", ControlClass::DateEdit);
  // The code series start here and go on under tabExtPatient2 with the next number and the same
  // tag groups: condition codes 1 to 10 here, 11 to 16 there.
  for (int i = 1; i <= 10; ++i) b.add("CondCode" + Num(i), 11, 12);
  for (int i = 1; i <= 8; ++i) {
    b.add("OccCode" + Num(i), 12, 12);
    b.add("OccDate" + Num(i), 12, 0, {}, ControlClass::DateEdit);
  }
  for (int i = 1; i <= 4; ++i) {
    b.add("SpanCode" + Num(i), 13, 12);
    b.add("SpanFrom" + Num(i), 13, 0, {}, ControlClass::DateEdit);
    b.add("SpanThru" + Num(i), 13, 0, {}, ControlClass::DateEdit);
  }
  for (int i = 1; i <= 12; ++i) {
    b.add("ValueCode" + Num(i), 14, 12);
    b.add("ValueAmt" + Num(i), 14, 0, {}, ControlClass::NumEdit, 2);
  }
  b.add("AdmitType", 0, 0, "C_ADMTYPE");

  b.pageOf("tabExtPatient2");
  for (int i = 11; i <= 16; ++i) b.add("CondCode" + Num(i), 11, 12);
  for (int i = 9; i <= 16; ++i) {
    b.add("OccCode" + Num(i), 12, 12);
    b.add("OccDate" + Num(i), 12, 0, {}, ControlClass::DateEdit);
  }
  for (int i = 5; i <= 10; ++i) {
    b.add("SpanCode" + Num(i), 13, 12);
    b.add("SpanFrom" + Num(i), 13, 0, {}, ControlClass::DateEdit);
    b.add("SpanThru" + Num(i), 13, 0, {}, ControlClass::DateEdit);
  }
  for (int i = 13; i <= 16; ++i) {
    b.add("ValueCode" + Num(i), 14, 12);
    b.add("ValueAmt" + Num(i), 14, 0, {}, ControlClass::NumEdit, 2);
  }
  b.add("ExtPatientLast");

  b.pageOf("tabPayer");
  // Payer row n has tag group 20 + n, so PayerID2 and Provider2 both carry 22. The two service
  // lines further down have 200 and 201.
  for (int n = 1; n <= 3; ++n) {
    const int g = 20 + n;
    b.add("PayerID" + Num(n), g, 5);
    b.add("PayerLOB" + Num(n), g, 0);
    b.add("PayerName" + Num(n), g, 6);
    b.add("Provider" + Num(n), g, 9);
    b.add("ProvRec" + Num(n), g, 0);
    b.add("ProvNPI" + Num(n), g, 0);
    b.add("ExtProvSOF" + Num(n), g, 0);
    b.add("ExtProvAcceptAssign" + Num(n), g, 0);
  }
  for (int r = 1; r <= 2; ++r) {
    const int g = 199 + r;
    b.add("Revcd" + Num(r), g, 14);
    b.add("HCPCS" + Num(r), g, 13);
    b.add("Mod1" + Num(r), g, 19);
    b.add("Rate" + Num(r), g, 0, {}, ControlClass::NumEdit, 2);
    b.add("Units" + Num(r), g, 0, {}, ControlClass::NumEdit, 0);
    b.add("TotChgs" + Num(r), g, 0, {}, ControlClass::NumEdit, 2);
  }
  b.add("LineOperPhysID", 490, 17);
  b.add("LineOperPhysIDType", 490, 0);
  b.add("LineOperPhysIDPayerID", 490, 5);
  b.add("FacilityID", 0, 35, "C_FACID");
  b.add("FacilityName", 0, 36, "C_FACNAME");

  b.pageOf("tabDiagnosis");
  b.add("PDiag", 0, 15, "C_PDIAG");
  for (int i = 1; i <= 17; ++i) b.add("ODiag" + Num(i), 0, 15, "C_ODIAG" + Num(i));
  b.add("AdmitDiag", 0, 15, "C_ADIAG");
  for (int i = 1; i <= 3; ++i) b.add("RVDiag" + Num(i), 0, 15, "C_RSNVST" + Num(i));
  // The first field name has no number, C_ECODE, while the second is C_ECODE2, so the loop starts
  // at 2.
  b.add("ECode1", 0, 15, "C_ECODE");
  for (int i = 2; i <= 3; ++i) b.add("ECode" + Num(i), 0, 15, "C_ECODE" + Num(i));
  b.add("DRG", 0, 0, "C_DRG");
  b.add("PProc", 0, 16, "C_PPROCCD");
  b.add("PProcDate", 0, 0, "C_PPROCDT", ControlClass::DateEdit);
  for (int i = 1; i <= 5; ++i) {
    b.add("OProc" + Num(i), 0, 16, "C_OPROCCD" + Num(i));
    b.add("OProcDate" + Num(i), 0, 0, "C_OPROCDT" + Num(i), ControlClass::DateEdit);
  }
  b.add("AttPhysLastOrgName", 0, 18);
  t.add({.name = "ScrollBoxDiagnosis", .cls = ControlClass::Panel, .parent = "tabDiagnosis"});
  for (const char* list : {"AttPhysIDList", "OperPhysIDList", "OtherPhysIDList"})
    t.add({.name = list, .cls = ControlClass::Panel, .parent = "tabDiagnosis"});

  b.pageOf("tabDiagnosis2");
  for (int i = 18; i <= 24; ++i) b.add("ODiag" + Num(i), 0, 15, "C_ODIAG" + Num(i));
  for (int i = 4; i <= 12; ++i) b.add("ECode" + Num(i), 0, 15, "C_ECODE" + Num(i));
  for (int i = 6; i <= 24; ++i) {
    // From 10 on the stem loses its last letter: C_OPROCCD9 is followed by C_OPROCC10, and
    // C_OPROCDT9 by C_OPROCD10.
    const std::string code = i <= 9 ? "C_OPROCCD" + Num(i) : "C_OPROCC" + Num(i);
    const std::string date = i <= 9 ? "C_OPROCDT" + Num(i) : "C_OPROCD" + Num(i);
    b.add("OProc" + Num(i), 0, 16, code);
    b.add("OProcDate" + Num(i), 0, 0, date, ControlClass::DateEdit);
  }

  b.page.clear();
  b.hidden("PDiagVS", "C_PDIAGVS");
  b.hidden("ODiagVS", "C_ODIAGVS");
  b.hidden("PProcVS", "C_PPROCVS");
  b.hidden("OProcVS", "C_OPROCCVS");
  b.hidden("AdmitDiagVS", "C_ADIAGVS");
  b.hidden("RVDiagVS", "C_RSNVSTVS");
  b.hidden("ECodeVS", "C_ECODEVS");
  return t;
}

// The order matters: the document gets its view before the context is built on it, and the
// handlers are built on the context. host points into the handlers and is valid only as long as
// they are.
void LookupForm::SetUp() {
  MainDatabase::SetUp();
  view = &makeView();
  for (const char* vs : {"PDiagVS", "ODiagVS", "PProcVS", "OProcVS", "AdmitDiagVS", "RVDiagVS", "ECodeVS"})
    view->setVisible(vs, false);
  doc = std::make_unique<document::InstitutionalDocument>(*c, ui);
  doc->view = view;
  context = std::make_unique<form::InstitutionalFormContext>(*doc);
  handlers = std::make_unique<InstitutionalLookupHandlers>(*context, table, ui, dialogs);
  host = &handlers->host;
  host->hooks.store = [this](const std::string& control) { stored.push_back(control); };
  host->hooks.editMode = [this] { ++editModes; };
  host->hooks.fieldExit = [this](const std::string& control) { exits.push_back(control); };
  // Empty by default, so the ICD version rule is asked about a payer from the claim's rows; a test
  // that wants another payer replaces this hook.
  host->hooks.submissionPayerId = [] { return std::string(); };
  RegisterInstitutionalLookups(*handlers);
  wireHandlers();
}

framework::FormView& LookupForm::makeView() {
  headless = std::make_unique<framework::HeadlessFormView>(table);
  return *headless;
}

// Each closure finds its handler by control name when the event comes, through the context of that
// moment, and not when it is wired. Change is not routed here; type runs it.
void LookupForm::wireHandlers() {
  for (const ControlSpec& s : table.controls()) {
    const std::string name = s.name;
    headless->setHandlers(
        name, [this, name] { context->handlers.Run(name, framework::ControlEvent::Enter); },
        [this, name] { context->handlers.Run(name, framework::ControlEvent::Exit); });
  }
}

// Reverses SetUp: the document points at the view, so the view goes after it, and what was built
// on the document goes before. view and host must not be used after this.
void LookupForm::TearDown() {
  handlers.reset();
  context.reset();
  doc.reset();
  headless.reset();
  MainDatabase::TearDown();
}

// An entry is the type character followed by the code: "X0030" is stored as type X and code 0030,
// so it needs at least that first character. Both tables are created even if a list is empty.
void LookupForm::icdTables(std::initializer_list<const char*> icd9, std::initializer_list<const char*> icd10) {
  CreateTables({"ICD-9 Codes", "ICD-10 Codes"});
  for (const char* k : icd9) AddRow("ICD", {{"ICD_TYPE", std::string(1, k[0])}, {"ICD_CODE", k + 1}});
  for (const char* k : icd10) AddRow("ICD10", {{"ICD_TYPE", std::string(1, k[0])}, {"ICD_CODE", k + 1}});
}

// Sets the value before running the Change handler, so that the handler reads the new text.
void LookupForm::type(const std::string& control, const std::string& text) {
  view->setValue(control, text);
  context->handlers.Run(control, framework::ControlEvent::Change);
}

// ---- Recording dialogs ----

bool RecordingDialogs::SelectPatient(bool, const parties::TPatientSelectionOptions& o, parties::TPatientSelection& p) {
  // The call is noted before the answer is looked at, so a cancelled dialog is on record too.
  // Without a prepared patient the result is false and p stays as passed in; the other functions
  // here that return bool work alike.
  calls.push_back("SelectPatient order=" + std::to_string(o.SortOrder) + " start=" + o.StartPCN);
  if (!patient) return false;
  p = *patient;
  return true;
}

bool RecordingDialogs::SelectReferencePayer(const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) {
  lastPayerOptions = o;
  calls.push_back("SelectReferencePayer start=" + o.StartPayerID + "/" + o.StartLOB);
  if (!payer) return false;
  p = *payer;
  return true;
}

// Shares the prepared payer with SelectReferencePayer; the name in the call text tells which of
// the two was opened.
bool RecordingDialogs::SelectPayer(const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) {
  lastPayerOptions = o;
  calls.push_back("SelectPayer start=" + o.StartPayerID);
  if (!payer) return false;
  p = *payer;
  return true;
}

bool RecordingDialogs::SelectProviderUB92(const parties::TProviderSelectionOptions& o, parties::TProviderSelection& p) {
  lastProviderOptions = o;
  calls.push_back("SelectProviderUB92");
  if (!provider) return false;
  p = *provider;
  return true;
}

bool RecordingDialogs::SelectPhysician(const parties::TUPINSelectionOptions& o, parties::TUPINSelection& p) {
  calls.push_back("SelectPhysician order=" + std::to_string(o.SortKind) + " start=" + o.StartID);
  if (!physician) return false;
  p = *physician;
  return true;
}

// With no bool result, c is overwritten in any case, so an unprepared code comes back as empty
// text. The same member also answers SelectModifier, SelectTOB, SelectRemitRemarkCode and
// SelectCasReasonCode.
void RecordingDialogs::SelectCode(const codes::pickers::TCodeSelectionOptions& o, std::string& c) {
  calls.push_back("SelectCode " + o.CodeType + " " + o.LOB + "/" + o.TOB + " start=" + o.StartCode);
  c = code;
}

bool RecordingDialogs::SelectHCPCSCode(const codes::THCPCSSelectionOptions& o, codes::THCPCSSelection& h) {
  calls.push_back("SelectHCPCSCode start=" + o.StartCode);
  if (!hcpcs) return false;
  h = *hcpcs;
  return true;
}

bool RecordingDialogs::SelectRevenueCode(const codes::TRevCodeSelectionOptions& o, codes::TRevCodeSelection& r) {
  calls.push_back("SelectRevenueCode start=" + o.StartCode);
  if (!revenue) return false;
  r = *revenue;
  return true;
}

// One prepared answer supplies all three results. A combination has its codes in gem and leaves
// the plain code empty; a cancel has neither. Version 1, type 0 and start E are noted as
// "SelectICDCodeWithGEM v1 type=0 start=E".
void RecordingDialogs::SelectICDCodeWithGEM(const codes::TICDSelectionOptions& o, std::uint8_t& version,
                                            codes::TICDGEMSelectionResults& gem, std::string& c) {
  lastIcdOptions = o;
  calls.push_back("SelectICDCodeWithGEM v" + std::to_string(o.Version) + " type=" + std::to_string(o.CodeType) +
                  " start=" + o.StartCode);
  version = icd.version;
  gem = icd.gem;
  c = icd.code;
}

void RecordingDialogs::SelectModifier(const codes::pickers::TModifierSelectionOptions& o, std::string& m) {
  calls.push_back("SelectModifier start=" + o.StartModifier);
  m = code;
}

void RecordingDialogs::SelectTOB(const codes::assignments::TTobSelectionOptions& o, std::string& t) {
  calls.push_back("SelectTOB " + o.LOB + " start=" + o.StartTOB);
  t = code;
}

bool RecordingDialogs::SelectFacility(const codes::TFacilitySelectionOptions& o, codes::TFacilitySelection& f) {
  calls.push_back("SelectFacility order=" + std::to_string(o.SortOrder));
  if (!facility) return false;
  f = *facility;
  return true;
}

void RecordingDialogs::SelectRemitRemarkCode(const std::string& start, std::string& c) {
  calls.push_back("SelectRemitRemarkCode start=" + start);
  c = code;
}

void RecordingDialogs::SelectCasReasonCode(const std::string& start, std::string& c) {
  calls.push_back("SelectCasReasonCode start=" + start);
  c = code;
}

// Has its own answer, apart from the one for SelectProviderUB92, so a test can prepare a provider
// here and still cancel the list. The search arguments are neither noted nor checked.
bool RecordingDialogs::RetrieveProviderUB92(std::int32_t, const std::string&, const std::string&, const std::string&,
                                            bool, parties::TProviderSelection& p) {
  calls.push_back("RetrieveProviderUB92");
  if (!uniqueProvider) return false;
  p = *uniqueProvider;
  return true;
}

}  // namespace claims::institutional::lookups::testing
