// A small institutional form for the lookup tests: the pages, the code
// rows, payer rows, two service lines and the diagnosis pages with their
// indicator fields, over a headless view and a claim document, with
// recording dialogs and the ICD tables built from the dictionary.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "claims/framework/headless_form_view.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "core/sharedtables/main_database_fixture.h"

namespace claims::institutional::lookups::testing {

// Each Select records its call ("SelectPayer start=... filter=...") and
// answers what the test put in.
class RecordingDialogs : public LookupDialogs {
 public:
  std::vector<std::string> calls;

  std::optional<parties::TPatientSelection> patient;
  std::optional<parties::TPayerSelection> payer;
  std::optional<parties::TProviderSelection> provider;
  std::optional<parties::TUPINSelection> physician;
  std::optional<codes::TRevCodeSelection> revenue;
  std::optional<codes::THCPCSSelection> hcpcs;
  std::optional<codes::TFacilitySelection> facility;
  std::string code;  // SelectCode, SelectModifier, SelectTOB, remark and reason codes
  struct Icd {
    std::uint8_t version = 1;
    codes::TICDGEMSelectionResults gem;
    std::string code;
  };
  Icd icd;  // an empty code and no chooser result: cancelled
  bool accommodation = false;
  std::optional<parties::TProviderSelection> uniqueProvider;  // RetrieveProviderUB92

  parties::TPayerSelectionOptions lastPayerOptions;
  parties::TProviderSelectionOptions lastProviderOptions;
  codes::TICDSelectionOptions lastIcdOptions;

  bool SelectPatient(bool, const parties::TPatientSelectionOptions& o, parties::TPatientSelection& p) override;
  bool SelectReferencePayer(const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) override;
  bool SelectPayer(const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) override;
  bool SelectProviderUB92(const parties::TProviderSelectionOptions& o, parties::TProviderSelection& p) override;
  bool SelectPhysician(const parties::TUPINSelectionOptions& o, parties::TUPINSelection& p) override;
  void SelectCode(const codes::pickers::TCodeSelectionOptions& o, std::string& c) override;
  bool SelectHCPCSCode(const codes::THCPCSSelectionOptions& o, codes::THCPCSSelection& h) override;
  bool SelectRevenueCode(const codes::TRevCodeSelectionOptions& o, codes::TRevCodeSelection& r) override;
  void SelectICDCodeWithGEM(const codes::TICDSelectionOptions& o, std::uint8_t& version,
                            codes::TICDGEMSelectionResults& gem, std::string& c) override;
  void SelectModifier(const codes::pickers::TModifierSelectionOptions& o, std::string& m) override;
  void SelectTOB(const codes::assignments::TTobSelectionOptions& o, std::string& t) override;
  bool SelectFacility(const codes::TFacilitySelectionOptions& o, codes::TFacilitySelection& f) override;
  void SelectRemitRemarkCode(const std::string& start, std::string& c) override;
  void SelectCasReasonCode(const std::string& start, std::string& c) override;
  bool RetrieveProviderUB92(std::int32_t, const std::string&, const std::string&, const std::string&, bool,
                            parties::TProviderSelection& p) override;
  bool IsAccommodationRevenueCode(const std::string&, const std::string&, const std::string&) override {
    return accommodation;
  }
};

// The form's controls (names as the institutional form has them).
framework::ControlTable LookupTestTable();

class LookupForm : public core::testing::MainDatabase {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The ICD-9 and ICD-10 tables with these codes ("1" diagnosis, "2"
  // procedure before the code: "1A01").
  void icdTables(std::initializer_list<const char*> icd9, std::initializer_list<const char*> icd10);

  // Focus moves as the user makes them: exits and enters run.
  void focus(const std::string& control) { view->setFocus(control); }
  // A typed change: the text, then the change handlers.
  void type(const std::string& control, const std::string& text);
  std::string value(const std::string& control) const { return view->value(control); }
  void set(const std::string& control, const std::string& text) { view->setValue(control, text); }
  std::vector<std::string> messages() const { return ui.texts(); }

  // The view the form runs on, and how its enter and exit handlers are
  // hooked up (headless by default).
  virtual framework::FormView& makeView();
  virtual void wireHandlers();

  framework::ControlTable table = LookupTestTable();
  std::unique_ptr<framework::HeadlessFormView> headless;
  framework::FormView* view = nullptr;
  std::unique_ptr<document::InstitutionalDocument> doc;
  std::unique_ptr<form::InstitutionalFormContext> context;
  RecordingDialogs dialogs;
  std::unique_ptr<InstitutionalLookupHandlers> handlers;
  LookupHost* host = nullptr;
  std::vector<std::string> stored, exits;
  int editModes = 0;
};

}  // namespace claims::institutional::lookups::testing
