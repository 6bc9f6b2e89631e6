// The submission payer of a claim being saved: which of its payers under
// the claim's LOB the claim goes to, and on what media. Both claim kinds
// choose the same way; they hand over what their payer panels show and
// take back the chosen slot.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace claims::save {

inline constexpr const char* kPayerSuffixes[3] = {" (PRI)", " (SEC)", " (TER)"};

struct PayerSlotInput {
  bool hasRow = false;   // the slot has a stored payer row
  bool present = false;  // its panel holds data
  std::string payerId, payerLob;
};

// What the payer file says of a payer.
struct FoundPayer {
  std::string name;
  std::string media;  // as stored
};

struct SubmissionPayerRequest {
  std::string claimLob;  // as keyed
  std::array<PayerSlotInput, 3> slots{};
  // The choice of the save before while this claim is open, and the one the
  // claim carried when it was loaded (id and sequence "01".."03").
  std::string previousId, previousSeq;
  std::string loadedId, loadedSeq, loadedLob, loadedMedia;
  bool chosenBefore = false;  // the user answered the dialog since the load
  bool interactive = true;
  bool paperSupport = true;  // the kind's paper claim setting
  bool lobListed = true;     // the claim LOB is an active LOB of the kind
  std::function<std::optional<FoundPayer>(const std::string& id, const std::string& lob)> retrieve;
  // The dialog: the texts (empty third for two) and the default; -1 cancel.
  std::function<int(const std::string&, const std::string&, const std::string&, int)> select;
};

struct SubmissionPayerChoice {
  bool cancelled = false;  // the user cancelled the dialog: nothing may be written
  int slot = -1;           // 0-2, -1 none
  std::string count;       // "1".."3", "" when no payer is present
  std::string name;        // of the payer file
  std::string media;       // "P" or "E"
  bool userChose = false;  // the dialog was answered
  // The dialog's texts, as offered (empty when it was not needed).
  std::array<std::string, 3> items{};
  bool asked = false;
};

// "P" stays "P"; anything else is electronic.
std::string NormalisedMedia(const std::string& media);

// Media before any payer is chosen: the stored one, paper for a LOB off the
// list.
std::string StartingMedia(const SubmissionPayerRequest& request);

SubmissionPayerChoice ChooseSubmissionPayer(const SubmissionPayerRequest& request);

// The sequence of a payer slot, "01".."03".
std::string PayerSeqOf(int slot);

// The payer file's lookup for the choice: the payer of an ID and LOB among
// the institutional or the professional payers.
std::function<std::optional<FoundPayer>(const std::string& id, const std::string& lob)> PayerFileRetrieval(
    bool institutional);

}  // namespace claims::save
