// The prepare set-up dialog without its widgets: the LOB, payer and provider
// lists, the submitter's defaults, the payer type-ahead, the typed provider
// list, the checks of Prepare and the request the dialog fills on OK. The
// forms TfrmUB92PrepareSetup and Tfrm1500PrepareSetup show this state and
// pass their events to it; its messages go through the current interaction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core {
class Core;
}
namespace common {
struct TPrepareClaimsRequest;
}
namespace prepare::run {
struct TLocalPrepareClaimsInfo;
}

namespace prepare::gui {

struct PrepareSetupKind;

inline constexpr const char* kAllLobsEntry = "<< All >>";
inline constexpr const char* kAllPayersEntry = "<< All Payers for LOB(s) >>";
inline constexpr const char* kAllProvidersEntry = "<< All Providers for Payer(s) >>";
inline constexpr const char* kSelectedProvidersEntry = "<< Selected Providers for Payer >>";
inline constexpr std::int32_t kAllProviders = -2;
inline constexpr std::int32_t kSelectedProviders = -3;

struct ProviderEntry {
  std::string text;
  std::int32_t object;  // -2, -3 or the provider's P_RECSEQ
};

// The payer list of a LOB: "PAYID - PAYFULDESC" for each PAYER row of tag
// BY_LOBID from the LOB in 3 + " " to the LOB in 3 + "ZZZZZZZZ".
std::vector<std::string> PayerEntriesOfLob(const std::string& lob);

class PrepareSetupState {
 public:
  PrepareSetupState(core::Core& core, const PrepareSetupKind& kind);

  core::Core& Core;
  const PrepareSetupKind& Kind;
  // The provider input dialog: true with the text when confirmed.
  std::function<bool(std::string& text)> AskProviderIDs;
  // Where the output file name library is looked for; empty: the program's folder.
  std::string ProgramFolder;

  // The boxes: entries, selection (-1 none) and whether they are enabled.
  std::vector<std::string> LobEntries;
  int LobIndex = -1;
  std::vector<std::string> PayerEntries;
  int PayerIndex = 0;
  bool PayerEnabled = false;
  std::vector<ProviderEntry> ProviderEntries;
  int ProviderIndex = 0;
  bool ProviderEnabled = false;

  // The option controls.
  bool Production = true;
  bool IncludeErrors = false;
  bool OptionsVisible = true, SubmitStatusEnabled = true, IncludeErrorsEnabled = true;
  bool UserIDVisible = false;
  std::string UserID;
  bool PrepareEnabled = true;

  // The dialog's state.
  bool FirstActivation = true;
  bool Busy = false;
  std::string OutputFileName;
  char Format = 'A';
  std::string AnsiVersionText;
  bool SplitByPayer = false;
  std::int32_t ProviderSequence = kAllProviders;
  std::string ProviderText;
  std::string TypeAheadBuffer;

  void FormCreate();
  void FormActivate();
  void cbLOBChange();
  void cbPayerChange();
  // Returns the key the box gets instead (3: none of its own search).
  char cbPayerKeyPress(char key);
  void cbProviderChange();
  // True when the dialog closes with OK.
  bool BtnPrepareClick();

  void FillLobList();
  void FillPayerList();
  void FillProviderList();
  bool ApplySubmitterDefaults(const std::string& lob, const std::string& payerID);

  // The LOB selected ("" for none or all), whether it is one LOB, the payer
  // ID selected ("" for all).
  std::string SelectedLob() const;
  bool SpecificLobSelected() const;
  std::string SelectedPayerID() const;

  // The request and option fields of the dialog (only on OK).
  void FillRequest(common::TPrepareClaimsRequest& request, run::TLocalPrepareClaimsInfo& info) const;

 private:
  void payerChanged();
};

// The text before the first blank of an entry.
std::string EntryID(const std::string& entry);

}  // namespace prepare::gui
