/*
 * Keeps the state behind the set-up window's two boxes and finds the submitter defaults for a
 * choice. Choosing a LOB rebuilds the payer list from the payer table, which also resets the payer
 * choice and the typed prefix. Both tables are read by moving their current row and selected tag,
 * so a caller cannot count on either staying put.
 */
#include "eligibility/prepare/prepare_setup.h"

#include <cctype>

#include "common/text_util.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/submitter_info.h"

namespace eligibility {

Ansi270PrepareSetup::Ansi270PrepareSetup(const EligibilityPrepareKind& kind, bool forceSingleLob,
                                         const std::vector<std::string>& lobCodes, CODE4 session, DATA4 payer,
                                         DATA4 submit)
    : kind_(kind), session_(session), payer_(payer), submit_(submit) {
  if (!forceSingleLob) {
    lobs_.push_back(kAllLobsEntry);
    allEntry_ = true;
  }
  lobs_.insert(lobs_.end(), lobCodes.begin(), lobCodes.end());
  // A forced single LOB starts at -1, nothing chosen, since no all-LOBs entry exists to fall back
  // on.
  lobIndex_ = forceSingleLob ? -1 : 0;
  fillPayers();
}

void Ansi270PrepareSetup::SelectLob(int index) {
  lobIndex_ = index >= 0 && index < static_cast<int>(lobs_.size()) ? index : -1;
  fillPayers();
}

std::string Ansi270PrepareSetup::SelectedLob() const {
  if (lobIndex_ < 0 || (allEntry_ && lobIndex_ == 0)) return {};
  return lobs_[static_cast<std::size_t>(lobIndex_)];
}

void Ansi270PrepareSetup::SelectPayer(int index) {
  if (index >= 0 && index < static_cast<int>(payers_.size())) payerIndex_ = index;
}

std::string Ansi270PrepareSetup::SelectedPayer() const {
  if (payerIndex_ <= 0 || payerIndex_ >= static_cast<int>(payers_.size())) return {};
  const std::string& entry = payers_[static_cast<std::size_t>(payerIndex_)];
  // Entries are built as "ID - description", so the text before the first blank is the payer ID.
  return entry.substr(0, entry.find(' '));
}

void Ansi270PrepareSetup::fillPayers() {
  payers_.assign(1, kAllPayersEntry);
  payerIndex_ = 0;
  typed_.clear();
  const std::string lob = SelectedLob();
  if (lob.empty() || payer_ == 0) return;
  const TAG4 tag = d4tag(payer_, "BY_LOBID");
  if (tag == 0) return;
  d4tagSelect(payer_, tag);
  const std::string padded = common::PadToWidth(lob, 3);
  const std::string low = padded + " ", high = padded + "ZZZZZZZZ";
  const prepcore::BoundTable table(session_, payer_);
  // r4after is accepted because the low key seldom exists itself; the seek then stands on the next
  // higher key, the LOB's first payer if it has one.
  for (int rc = d4seek(payer_, low.c_str()); rc == 0 || rc == r4after; rc = d4skip(payer_, 1)) {
    const std::string key = common::PadToWidth(table.Text("PAYLOB"), 3) + table.Text("PAYID");
    // Rows come in key order, so the first key above the LOB's range ends the scan.
    if (key > high || d4eof(payer_)) break;
    if (d4deleted(payer_) != 0) continue;
    payers_.push_back(table.Text("PAYID") + " - " + table.Text("PAYFULDESC"));
  }
}

void Ansi270PrepareSetup::TypePayerKey(char key) {
  if (key == '\b') {
    if (!typed_.empty()) typed_.pop_back();
  } else if (std::isalnum(static_cast<unsigned char>(key))) {
    typed_ += static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  } else {
    return;
  }
  if (typed_.empty()) {
    payerIndex_ = 0;
    return;
  }
  for (std::size_t i = 1; i < payers_.size(); ++i)
    if (common::CompareTextAscii(payers_[i].substr(0, typed_.size()), typed_) >= 0) {
      payerIndex_ = static_cast<int>(i);
      return;
    }
  payerIndex_ = static_cast<int>(payers_.size()) - 1;
}

SubmitterDefaults Ansi270PrepareSetup::LookupSubmitter(const std::string& lob, const std::string& payer) const {
  SubmitterDefaults d;
  if (submit_ == 0) return d;
  const TAG4 tag = d4tag(submit_, "BY_TYLOBPY");
  if (tag == 0) return d;
  d4tagSelect(submit_, tag);
  std::vector<std::pair<std::string, std::string>> keys{{lob, payer}};
  if (payer.size() > 5) keys.push_back({lob, payer.substr(0, 5)});
  if (!payer.empty()) keys.push_back({"", payer});
  if (payer.size() > 5) keys.push_back({"", payer.substr(0, 5)});
  if (!payer.empty()) keys.push_back({lob, ""});
  // Keys run from specific to general. With an empty LOB the blank pair is already in the list,
  // from the line above or as the first key.
  if (!lob.empty()) keys.push_back({"", ""});
  const prepcore::BoundTable table(session_, submit_);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!prepcore::SeekLiveRow(submit_, prepcore::SubmitterKey(kind_.submitterType, keys[i].first, keys[i].second)))
      continue;
    d.anyRow = true;
    // Only the exact pair counts as found; a fallback row sets anyRow alone.
    d.found = i == 0;
    d.production = table.Text("S_TESTPROD") == "P";
    d.includeErrors = table.Text("S_SUBERRS") == "Y";
    break;
  }
  return d;
}

}  // namespace eligibility
