// The payer area and header events over real professional claim tables on a
// small form that holds every control they name, with the payer fill and
// clear answered by a small stand-in and the boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "claims/framework/headless_form_view.h"
#include "claims/framework/typed_store.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/header/register_header_handlers.h"
#include "core/forms/control_tag.h"

namespace claims::professional::header::testing {

using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;

// Builds the control table afresh on each call. What a control is bound through decides where its
// value lives: the patient controls carry a fieldName of the claim header, the payer controls a
// linkedField with the payer number in brackets, and the pages and the button carry neither.
// openClaim and storeControl choose their table by which of the two is set.
inline ControlTable HeaderTestControls() {
  using core::forms::MakeControlTag;
  ControlTable t("TfrmClaimEntry1500");
  const int next = ControlTable::kNextTabOrder;
  t.add({.name = "PageControl1", .cls = ControlClass::PageControl});
  for (const char* page : {"tabPatient", "tabPayer", "tabExtPatient"})
    t.add({.name = page, .cls = ControlClass::Page, .parent = "PageControl1"});
  struct Header {
    const char* name;
    const char* field;
    ControlClass cls;
    const char* page;
  };
  const Header header[] = {
      {"PCN", "C_PCN", ControlClass::Edit, "tabPatient"},
      {"LOB", "C_LOB", ControlClass::Edit, "tabPatient"},
      {"PatLName", "C_PATLNAME", ControlClass::Edit, "tabPatient"},
      {"PatFName", "C_PATFNAME", ControlClass::Edit, "tabPatient"},
      {"PatMI", "C_PATINIT", ControlClass::Edit, "tabPatient"},
      {"PatGen", "C_PATGEN", ControlClass::Edit, "tabPatient"},
      {"PatDOB", "C_PATDOB", ControlClass::DateEdit, "tabPatient"},
      {"PatSex", "C_PATSEX", ControlClass::Edit, "tabPatient"},
      {"PatSig", "C_PATSIG", ControlClass::Edit, "tabPatient"},
      {"PatEmplStatus", "C_PATESTAT", ControlClass::Edit, "tabPatient"},
      {"PatDeathInd", "C_PATDEATH", ControlClass::Edit, "tabPatient"},
      {"PatLegalInd", "C_LEGREP", ControlClass::Edit, "tabPatient"},
      {"PatAddr1", "C_PATADDR1", ControlClass::Edit, "tabPatient"},
      {"PatAddr2", "C_PATADDR2", ControlClass::Edit, "tabPatient"},
      {"PatCity", "C_PATCITY", ControlClass::Edit, "tabPatient"},
      {"PatState", "C_PATSTATE", ControlClass::Edit, "tabPatient"},
      {"PatZip", "C_PATZIP", ControlClass::Edit, "tabPatient"},
      {"PatCountry", "C_PATCNTRY", ControlClass::Edit, "tabPatient"},
      {"PatPhone", "C_PATPHONE", ControlClass::PhoneEdit, "tabPatient"},
      {"FacilityInfoInd", "C_FACIND", ControlClass::Edit, "tabPatient"},
      {"DentalInd", "C_DENTAL", ControlClass::Edit, "tabPatient"},
      {"BillProviderID", "C_BILLPROV", ControlClass::Edit, "tabPatient"},
      {"BillProviderRecSeq", "C_BILLSEQ", ControlClass::NumEdit, "tabPatient"},
      {"PhysPinNo", "C_PIN_PROV", ControlClass::Edit, "tabPatient"},
      {"PhysGrpNo", "C_GRP_PROV", ControlClass::Edit, "tabPatient"},
      {"PatDOD", "C_PATDOD", ControlClass::DateEdit, "tabExtPatient"},
      {"LegalLastName", "C_RPLNAME", ControlClass::Edit, "tabExtPatient"},
      {"LegalPhone", "C_RPPHONE", ControlClass::PhoneEdit, "tabExtPatient"},
      {"FacilityName", "C_FACNAME", ControlClass::Edit, "tabExtPatient"},
  };
  // The parent is the page name from the row, so key can find the page to show before it enters
  // the control.
  for (const Header& h : header)
    t.add({.name = h.name, .cls = h.cls, .parent = h.page, .tabOrder = next, .fieldName = h.field});
  struct Payer {
    const char* stem;
    const char* field;
    ControlClass cls;
  };
  const Payer payer[] = {
      {"PayerID", "CP_PAYID", ControlClass::Edit},      {"PayerName", "CP_PAYNAME", ControlClass::Edit},
      {"PayerLOB", "CP_PAYLOB", ControlClass::Edit},    {"InsID", "CP_INSID", ControlClass::Edit},
      {"InsPatRel", "CP_RELINS", ControlClass::Edit},   {"InsLName", "CP_LNAME", ControlClass::Edit},
      {"InsFName", "CP_FNAME", ControlClass::Edit},     {"InsInit", "CP_MI", ControlClass::Edit},
      {"InsGen", "CP_GEN", ControlClass::Edit},         {"InsDOB", "CP_DOB", ControlClass::DateEdit},
      {"InsSex", "CP_SEX", ControlClass::Edit},         {"InsSig", "CP_SIGSRC", ControlClass::Edit},
      {"InsStat", "CP_ESTAT", ControlClass::Edit},      {"InsAddr1", "CP_IADDR1", ControlClass::Edit},
      {"InsAddr2", "CP_IADDR2", ControlClass::Edit},    {"InsCity", "CP_ICITY", ControlClass::Edit},
      {"InsState", "CP_ISTATE", ControlClass::Edit},    {"InsZip", "CP_IZIP", ControlClass::Edit},
      {"InsCountry", "CP_ICNTRY", ControlClass::Edit},  {"InsPhone", "CP_IPHONE", ControlClass::PhoneEdit},
      {"InsPhoneExt", "CP_IPHNEXT", ControlClass::Edit}, {"InsContact", "CP_ICNTACT", ControlClass::Edit},
  };
  // Each payer stem becomes three controls. For p = 2 the row {"InsCity", "CP_ICITY"} gives the
  // control InsCity2 with the tag MakeControlTag(22, 0) and the linked field CP_ICITY(2).
  for (int p = 1; p <= 3; ++p)
    for (const Payer& c : payer) {
      const std::string n = std::to_string(p);
      t.add({.name = c.stem + n, .cls = c.cls, .parent = "tabPayer", .tabOrder = next,
             .tag = MakeControlTag(20 + p, 0), .linkedField = std::string(c.field) + "(" + n + ")"});
    }
  t.add({.name = "BtnSave", .cls = ControlClass::Button, .tabOrder = next});
  return t;
}

// Joins a headless form, a form context and the registered header handlers over the tables
// DocumentTest sets up. A test calls openClaim first, since view, context and handlers are null
// until then, and afterwards works through key or setFocus. Moving the focus is what runs the
// Enter and Exit handlers, and the results are read back from the boxes or from the stored rows.
class HeaderTest : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    CreateTables({"Payers", "Patients"});
  }
  void TearDown() override {
    // Taken down in the reverse of the order openClaim builds them: the handlers were registered
    // on the context, and the context was built over the view and the document, which the base
    // class owns.
    handlers.reset();
    context.reset();
    view.reset();
    DocumentTest::TearDown();
  }

  // The claim with these header values and payer rows, its header shown.
  void openClaim(const document::testing_support::FieldValues& headerValues, const document::testing_support::Rows& rows) {
    // A failed ASSERT leaves this method but not the calling test, which would go on with view
    // still null.
    ASSERT_TRUE(open("N", rows));
    for (const auto& [field, value] : headerValues) {
      // Date fields take their test value as YYYYMMDD, so "19800102" is stored as 2 January 1980;
      // other field types take the text as it stands.
      if (headerTable.FieldType(field) == 'D') {
        headerTable.ReplaceDate(field, dbaccess::DateFromYYYYMMDD(value));
      } else {
        headerTable.ReplaceString(field, value);
      }
    }
    headerTable.FlushRecord();
    view = std::make_unique<framework::HeadlessFormView>(table);
    context = std::make_unique<form::ProfessionalFormContext>(*view, guards, *doc);
    // The boxes are filled before setHandlers is called below, so showing the claim runs none of
    // the handlers under test.
    for (const ControlSpec& c : table.controls())
      if (!c.fieldName.empty()) view->setValue(c.name, framework::FieldDisplayText(headerTable.DataHandle(), c.fieldName));
    for (int p = 1; p <= 3; ++p) {
      const std::int32_t rec = doc->copy.payers[static_cast<std::size_t>(p - 1)].recNo;
      // A record number of 0 means that the claim has no such payer, and its boxes are left as the
      // view made them.
      if (rec == 0) continue;
      doc->tables.payers.Go(rec);
      // For p = 2 the binding CP_ICITY(2) ends with "(2)", and the part before the bracket,
      // CP_ICITY, is the field read from the payer row.
      for (const ControlSpec& c : table.controls())
        if (c.linkedField.size() > 3 && c.linkedField.ends_with("(" + std::to_string(p) + ")"))
          view->setValue(c.name, framework::FieldDisplayText(doc->tables.payers.DataHandle(),
                                                             c.linkedField.substr(0, c.linkedField.find('('))));
    }
    context->hooks.storeControlValue = [this](std::string_view control, bool append) {
      storeControl(control, append);
      return true;
    };
    // Stands in for the form's ordinary exit: it notes the control in exits and stores its text,
    // with append set.
    context->hooks.fieldExit = [this](std::string_view control) {
      exits.emplace_back(control);
      storeControl(control, true);
    };
    seams.confirm = [this](const std::string& q) {
      questions.push_back(q);
      return true;
    };
    seams.warn = [this](const std::string& text) { warnings.push_back(text); };
    handlers = RegisterProfessionalHeaderHandlers(*context, table, seams);
    for (const ControlSpec& c : table.controls()) {
      // The name is copied into both lambdas, as they are called long after this loop has ended.
      const std::string name = c.name;
      view->setHandlers(
          name, [this, name] { context->handlers.Run(name, framework::ControlEvent::Enter); },
          [this, name, data = framework::IsDataClass(c.cls)] {
            // When Run reports false for the Exit event, a data control falls back on the ordinary
            // exit, so its text is still stored. A handler for which Run reports true has to do
            // its own storing.
            if (!context->handlers.Run(name, framework::ControlEvent::Exit) && data) context->hooks.fieldExit(name);
          });
    }
  }
  void storeControl(std::string_view control, bool append) {
    const ControlSpec* c = table.find(control);
    if (!c) return;
    // A linked field goes to the payer row and is tested first; a plain field goes to the claim
    // header, which is flushed at once. A control bound to neither is ignored. The append flag
    // matters for linked fields alone.
    if (!c->linkedField.empty()) {
      doc->StoreControlToRow(control, c->linkedField, view->value(control), append);
    } else if (!c->fieldName.empty()) {
      framework::StoreTextToField(headerTable.DataHandle(), c->fieldName, view->value(control));
      headerTable.FlushRecord();
    }
  }
  // The user: into the control, the text typed, out to next.
  void key(const std::string& control, const std::string& text, const std::string& next) {
    if (const ControlSpec* c = table.find(control)) view->showPage(c->parent);
    ASSERT_TRUE(view->setFocus(control)) << control;
    view->setValue(control, text);
    // Change is run by hand once the text is in the box, so a change handler sees the new value.
    context->handlers.Run(control, framework::ControlEvent::Change);
    // This runs the Exit handler of the control just typed in, and that handler may send the focus
    // elsewhere. Success here does not mean that next ends up active; tests that care check
    // activeControl.
    ASSERT_TRUE(view->setFocus(next)) << next;
  }
  std::string payerField(int payer, const char* field) {
    // Pending payer changes are flushed first, so that the stored record is up to date when it is
    // read. The payer counts from 1, and a missing payer gives the same empty string as a blank
    // field.
    doc->tables.payers.Flush();
    const std::int32_t rec = doc->copy.payers[static_cast<std::size_t>(payer - 1)].recNo;
    return rec == 0 ? std::string() : stored("BSCPAYER", rec, field);
  }
  std::string shown(const std::string& control) const { return view->shownText(control); }

  ControlTable table = HeaderTestControls();
  framework::FormGuards guards;
  std::unique_ptr<framework::HeadlessFormView> view;
  std::unique_ptr<form::ProfessionalFormContext> context;
  HeaderSeams seams;
  std::shared_ptr<HeaderHandlers> handlers;
  std::vector<std::string> exits, questions, warnings;
};

}  // namespace claims::professional::header::testing
