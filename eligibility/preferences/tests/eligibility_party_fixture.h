// Test fixture of the eligibility preferences and the quick lists: payer and
// provider tables with a few rows, and party services whose selection
// dialogs answer from the test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "eligibility/preferences/eligibility_parties.h"
#include "reference/tests/reference_fixture.h"

namespace eligibility::testing {

// The reads go to the tables; each Select answers with the queued record
// (none: cancelled) and records the options it was given.
class StubParties : public EligibilityParties {
 public:
  bool SelectReferencePayer(const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) override {
    payerOptions.push_back(o);
    return answer(payerAnswer, p);
  }
  bool SelectProviderUB92(const parties::TProviderSelectionOptions& o, parties::TProviderSelection& p) override {
    providerOptions.push_back(o);
    return answer(providerAnswer, p);
  }
  bool SelectProvider1500(const parties::TProvider1500SelectionOptions& o,
                          parties::TProvider1500Selection& p) override {
    provider1500Options.push_back(o);
    return answer(provider1500Answer, p);
  }

  std::optional<parties::TPayerSelection> payerAnswer;
  std::optional<parties::TProviderSelection> providerAnswer;
  std::optional<parties::TProvider1500Selection> provider1500Answer;
  std::vector<parties::TPayerSelectionOptions> payerOptions;
  std::vector<parties::TProviderSelectionOptions> providerOptions;
  std::vector<parties::TProvider1500SelectionOptions> provider1500Options;

 private:
  template <class T>
  static bool answer(std::optional<T>& queued, T& out) {
    if (!queued) return false;
    out = *queued;
    out.Found = true;
    queued.reset();
    return true;
  }
};

class PartyTables : public reference::testing::ReferenceDatabase {
 protected:
  // A payer as the reference dialog answers it.
  static parties::TPayerSelection payer(const char* id, const char* lob, const char* usage, const char* name) {
    parties::TPayerSelection p;
    p.PayerID = id;
    p.LOB = lob;
    p.Usage = usage;
    p.Description = name;
    return p;
  }
  void SetUp() override {
    reference::testing::ReferenceDatabase::SetUp();
    WriteLobLists();
    CreateTables({"Payers", "Institutional Providers", "Professional Providers"});
    const char* payers[][4] = {
        {"11111", "MCA", "U", "MEDICARE PART A"}, {"22222", "COM", "", "COMMERCIAL HEALTH"},
        {"33333", "COM", "U", "SPLIT PAYER U"},   {"33333", "COM", "H", "SPLIT PAYER H"},
        {"44444", "MCB", "H", "MEDICARE PART B"}, {"O'NE", "MCA", "U", "QUOTED PAYER"},
    };
    for (const auto& r : payers)
      AddRow("PAYER", {{"PAYID", r[0]}, {"PAYLOB", r[1]}, {"PAYUSAGE", r[2]}, {"PAYFULDESC", r[3]}});
    // Institutional: 17 and 18 for Medicare A (18 for every payer), 19 for
    // the commercial payer, 20 for the quoted payer ID.
    const char* inst[][9] = {
        {"17", "457890", "MCA", "11111", "ST. DAVID HOSPITAL", "1234567893", "741234567", "E", ""},
        {"18", "457891", "MCA", "", "HILL CLINIC", "", "741234568", "S", "XX"},
        {"19", "CIG0045", "COM", "22222", "LAKE HOSPITAL", "", "", "", ""},
        {"20", "Q1", "MCA", "O'NE", "QUOTE HOSPITAL", "", "", "", ""},
    };
    for (const auto& r : inst)
      AddTypedRow("BCPROV", {{"P_RECSEQ", r[0]}, {"P_PROVSEQ", r[0]}, {"P_ID", r[1]}, {"P_ID_LOB", r[2]},
                             {"P_ID_PAYER", r[3]}, {"P_NAME", r[4]}, {"P_NPI", r[5]}, {"P_FEDTAXID", r[6]},
                             {"P_FEDTAXTP", r[7]}, {"P_IDTP", r[8]}, {"P_ASSIGNED", "Y"}});
    // Professional: a group, a solo provider without an organisation name and
    // an individual, all Medicare B.
    const char* prof[][10] = {
        {"31", "G", "G100", "MCB", "", "HILL FAMILY PRACTICE", "", "", "", "1111111112"},
        {"32", "S", "S200", "MCB", "44444", "", "JONES", "SARAH", "K", ""},
        {"33", "I", "I300", "MCB", "", "LAKE GROUP", "SMITH", "JOHN", "", ""},
    };
    for (const auto& r : prof)
      AddTypedRow("BSPROV", {{"P_RECSEQ", r[0]}, {"P_PROVSEQ", r[0]}, {"P_TYPE", r[1]}, {"P_ID", r[2]},
                             {"P_ID_LOB", r[3]}, {"P_ID_PAYER", r[4]}, {"P_GRPNAME", r[5]}, {"P_LNAME", r[6]},
                             {"P_FNAME", r[7]}, {"P_MI", r[8]}, {"P_NPI", r[9]}, {"P_ROLEBILL", "Y"}});
  }

  StubParties parties;
};

}  // namespace eligibility::testing
