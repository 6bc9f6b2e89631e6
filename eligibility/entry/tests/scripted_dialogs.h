// Request dialogs for tests: each selection answers from a script and
// records what it was asked; the key searches read the real tables, the
// ICD search a set of codes.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "eligibility/entry/lookups/request_dialogs.h"

namespace eligibility::entry::testing_support {

namespace parties = reference::parties;
namespace codes = reference::codes;

// A test sets the answers first, runs the form code, then reads calls and the kept options. Where
// a chosen flag exists, the selection is handed out even when the flag is false, so a caller that
// ignores the return value shows up in its results.
class ScriptedDialogs : public lookups::RequestDialogs {
 public:
  // One entry for each selection opened, in order. The payer choice goes to payerChoices instead,
  // and FindICDCode leaves no trace.
  std::vector<std::string> calls;

  struct PayerChoice {
    std::vector<std::string> texts;
    std::string label, error;
    bool noCancel = false;
  };
  std::vector<PayerChoice> payerChoices;
  // Returned for every payer choice, whichever texts were offered.
  int payerChoiceAnswer = 0;

  parties::TPatientSelection patient;
  bool patientChosen = false;
  parties::TPayerSelectionOptions payerOptions;
  parties::TProviderSelectionOptions providerOptions;
  parties::TProviderSelection provider;
  parties::TProvider1500Selection provider1500;
  // Shared by the UB92 and the 1500 provider selection; only the selections themselves are
  // separate.
  bool providerChosen = false;
  parties::TProvider1500SelectionOptions provider1500Options;
  codes::TFacilitySelection facility;
  bool facilityChosen = false;
  codes::TICDSelectionOptions icdOptions;
  codes::TICDGEMSelectionResults gem;
  std::string icdCode;
  std::uint8_t icdVersion = 1;
  std::string answer = "X1";  // the code the simple pickers give
  // The version is held as 1 or 2, matching the key FindICDCode builds.
  std::set<std::pair<int, std::string>> icdTable;  // version, code

  bool SelectPatient(bool, const parties::TPatientSelectionOptions&, parties::TPatientSelection& p) override {
    calls.push_back("patient");
    p = patient;
    return patientChosen;
  }
  // Keeps the options but always answers as not chosen and leaves the selection untouched, so it
  // can test how the search is opened, not what follows a choice.
  bool SelectReferencePayer(const parties::TPayerSelectionOptions& o, parties::TPayerSelection&) override {
    calls.push_back("payer");
    payerOptions = o;
    return false;
  }
  bool SelectProviderUB92(const parties::TProviderSelectionOptions& o, parties::TProviderSelection& p) override {
    calls.push_back("providerUB92");
    providerOptions = o;
    p = provider;
    return providerChosen;
  }
  bool SelectProvider1500(const parties::TProvider1500SelectionOptions& o, parties::TProvider1500Selection& p) override {
    calls.push_back("provider1500");
    provider1500Options = o;
    p = provider1500;
    return providerChosen;
  }
  bool SelectFacility(const codes::TFacilitySelectionOptions&, codes::TFacilitySelection& f) override {
    calls.push_back("facility");
    f = facility;
    return facilityChosen;
  }
  bool SelectHCPCSCode(const codes::THCPCSSelectionOptions&, codes::THCPCSSelection& h) override {
    calls.push_back("hcpcs");
    h.Code = answer;
    return true;
  }
  bool SelectChargesMasterEntry(const codes::TChgMastSelectionOptions&, codes::TChgMastSelection& e) override {
    calls.push_back("chargemaster");
    e.Code = answer;
    return true;
  }
  // There is no return value, so the caller can judge the outcome only by the code, version and
  // GEM results written here.
  void SelectICDCodeWithGEM(const codes::TICDSelectionOptions& o, std::uint8_t& version,
                            codes::TICDGEMSelectionResults& g, std::string& code) override {
    // The entry spells out the main options: a set CodeType with version 2 and GEM allowed gives
    // "icd-proc-2-gem", a clear CodeType with version 1 and no GEM gives "icd-diag-1".
    calls.push_back(std::string("icd") + (o.CodeType ? "-proc-" : "-diag-") + std::to_string(o.Version) +
                    (o.AllowGEM ? "-gem" : ""));
    icdOptions = o;
    g = gem;
    code = icdCode;
    version = icdVersion;
  }
  void SelectModifier(const codes::pickers::TModifierSelectionOptions&, std::string& m) override {
    calls.push_back("modifier");
    m = answer;
  }
  void SelectPOSCode(const codes::pickers::TPosSelectionOptions& o, std::string& c) override {
    calls.push_back("pos:" + o.LOB);
    c = answer;
  }
  void SelectEligServiceType(const std::string&, std::string& c) override {
    calls.push_back("servicetype");
    c = answer;
  }
  bool SelectProviderTaxonomy(const std::string&, std::string& c) override {
    calls.push_back("taxonomy");
    c = answer;
    return true;
  }
  int SelectSubmissionPayerEx(const std::string& p1, const std::string& p2, const std::string& p3,
                              const std::string& label, const std::string& error, bool noCancel, int) override {
    // The texts start empty and take only the payers that are not blank, in order: "A", "" and "C"
    // are kept as two texts, so a position in texts is not the payer's number.
    PayerChoice c{{}, label, error, noCancel};
    for (const std::string* t : {&p1, &p2, &p3})
      if (!t->empty()) c.texts.push_back(*t);
    payerChoices.push_back(c);
    return payerChoiceAnswer;
  }
  bool FindICDCode(const codes::TICDSelectionOptions& o, const std::string& code) override {
    // Any version other than 1 is looked up as 2, so a version of 0 finds the codes entered under
    // 2.
    return icdTable.count({o.Version == 1 ? 1 : 2, code}) > 0;
  }
};

}  // namespace eligibility::entry::testing_support
