// The choices of the 270 prepare set-up window without its widgets: the LOB
// and payer lists, the payer box's type-ahead, the submitter defaults and
// the request record they fill.
#pragma once

#include <string>
#include <vector>

#include "eligibility/library/eligibility_records.h"
#include "eligibility/prepare/eligibility_prepare_run.h"
#include "platform/engine/include/engine4.h"

namespace eligibility {

inline constexpr const char* kAllLobsEntry = "<< All >>";
inline constexpr const char* kAllPayersEntry = "<< All Payers for LOB(s) >>";

struct SubmitterDefaults {
  bool found = false;  // key (a) only
  bool production = false;
  bool includeErrors = false;
  bool anyRow = false;
};

class Ansi270PrepareSetup {
 public:
  // payer and submit: the PAYER and SUBMIT tables (0 when missing).
  Ansi270PrepareSetup(const EligibilityPrepareKind& kind, bool forceSingleLob, const std::vector<std::string>& lobCodes,
                      CODE4 session, DATA4 payer, DATA4 submit);

  const std::vector<std::string>& LobEntries() const { return lobs_; }
  int LobIndex() const { return lobIndex_; }
  void SelectLob(int index);
  // The single LOB chosen ("" for "<< All >>" or none).
  std::string SelectedLob() const;
  bool LobChosen() const { return lobIndex_ >= 0; }

  const std::vector<std::string>& PayerEntries() const { return payers_; }
  int PayerIndex() const { return payerIndex_; }
  bool PayerEnabled() const { return !SelectedLob().empty(); }
  void SelectPayer(int index);
  // The entry up to its first blank; "" for all payers.
  std::string SelectedPayer() const;
  // A key typed in the payer box: letters and digits, or '\b'.
  void TypePayerKey(char key);

  // The first row of keys (a) to (f) for the LOB and payer.
  SubmitterDefaults LookupSubmitter(const std::string& lob, const std::string& payer) const;

 private:
  void fillPayers();

  const EligibilityPrepareKind& kind_;
  CODE4 session_;
  DATA4 payer_, submit_;
  std::vector<std::string> lobs_, payers_;
  int lobIndex_ = -1, payerIndex_ = 0;
  bool allEntry_ = false;
  std::string typed_;
};

}  // namespace eligibility
