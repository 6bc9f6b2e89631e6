// A stand-in for the advanced filter's selection dialogs: records each
// lookup's options and answers with the row the test gives.
#pragma once

#include <string>
#include <vector>

#include "claims/operations/list/advanced/advanced_filter_lookups.h"

namespace claims::operations::list::advanced {

// Set choose to false to play a cancelled dialog. The calls vector keeps the order in which the
// lookups were opened, while each options member holds only the latest call's values.
struct FakeLookups : AdvancedFilterLookups {
  std::vector<std::string> calls;
  bool choose = true;
  bool institutionalPatient = false;
  parties::TPatientSelectionOptions patientOptions;
  parties::TPatientSelection patient;
  parties::TPayerSelectionOptions payerOptions;
  parties::TProviderSelectionOptions providerOptions;
  parties::TProvider1500SelectionOptions provider1500Options;
  parties::TProvider1500Selection provider1500;
  std::string tobStart;
  std::string tob = "111";

  // The caller's selection is overwritten only on a choice, so after a cancel it still holds what
  // the caller passed in.
  bool SelectPatient(bool institutional, const parties::TPatientSelectionOptions& o,
                     parties::TPatientSelection& p) override {
    calls.push_back("patient");
    institutionalPatient = institutional;
    patientOptions = o;
    if (choose) p = patient;
    return choose;
  }
  // The ID is filled in even on a cancel, so only the returned value tells the caller whether a
  // payer was chosen.
  bool SelectReferencePayer(const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) override {
    calls.push_back("payer");
    payerOptions = o;
    // Trailing blanks pad the ID to nine characters, so the caller's handling of them shows in the
    // result.
    p.PayerID = "MCR01    ";
    return choose;
  }
  bool SelectProviderUB92(const parties::TProviderSelectionOptions& o, parties::TProviderSelection& p) override {
    calls.push_back("provider UB92");
    providerOptions = o;
    p.ProviderID = "HOSP1";
    return choose;
  }
  bool SelectProvider1500(const parties::TProvider1500SelectionOptions& o,
                          parties::TProvider1500Selection& p) override {
    calls.push_back("provider 1500");
    provider1500Options = o;
    if (choose) p = provider1500;
    return choose;
  }
  // With no return value, an empty string is the sign of a cancel.
  void SelectTOB(const reference::codes::assignments::TTobSelectionOptions& o, std::string& t) override {
    calls.push_back("tob");
    tobStart = o.StartTOB;
    t = choose ? tob : "";
  }
};

}  // namespace claims::operations::list::advanced
