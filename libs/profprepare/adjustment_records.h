// The other-payer adjustment group of an ANSI claim with coordination of
// benefits: DC0 (remarks, adjudication date), DC1 (claim adjustments, ten to
// a record) and DC2 (claim amounts, twenty to a record) of one earlier payer.
#pragma once

#include <string>
#include <vector>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/profprepare/claim_data.h"

namespace profprepare {

// Adds the entries the payer's amounts imply and the lists lack (allowed
// "B6" before 5010, paid "D", deductible "PR"/"1", coinsurance "PR"/"2").
// They take the key after the highest one present, so no amount is lost.
void AddDerivedAdjustments(TPayerMSPInfoRecord& payer, int ansiVersionOrdinal);

struct AdjustmentGroupInput {
  TPayerMSPInfoRecord* Payer = nullptr;  // the derived entries stay in its lists
  std::string PayerSequence;             // "01" or "02"
  std::string Pcn;
  int AnsiVersionOrdinal = 0;
  bool SignNegatives = true;
};

// DC0, then the DC1 and DC2 records.
std::vector<prepcore::FlatRecord> BuildAdjustmentGroup(const AdjustmentGroupInput& input);

}  // namespace profprepare
