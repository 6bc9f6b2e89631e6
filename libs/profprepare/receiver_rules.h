// The professional receivers' value tables (the shared rule form and its
// lookup are prepcore's).
#pragma once

#include <span>
#include <string_view>

#include "libs/prepcore/receiver_value_rules.h"

namespace profprepare {

using prepcore::OutputMatch;
using prepcore::PickReceiverValue;
using prepcore::ReceiverValueRule;

// The submitter record's tables.
std::span<const ReceiverValueRule> SerialNumberRules();      // "S" serial, "FS" "F" + serial digits 2-6
std::span<const ReceiverValueRule> NationalVersionRules();   // "" keeps the submitter's
std::span<const ReceiverValueRule> LocalVersionRules();
std::span<const ReceiverValueRule> AuthorizationRules();     // prefix, followed by the version digits
std::span<const ReceiverValueRule> FixedReceiverIdRules();    // R fixed by the receiver
std::span<const ReceiverValueRule> FixedInterchangeReceiverRules();

// The patient record's tables.
std::span<const ReceiverValueRule> PatientDeathRules();          // "N", "N when empty", "N, date with D"
std::span<const ReceiverValueRule> LegalRepresentativeRules();   // "Y or N"
std::span<const ReceiverValueRule> TypeOfClaimRules();           // "search", "list D"
std::span<const ReceiverValueRule> ClaimSequenceRules();         // "blank"
std::span<const ReceiverValueRule> ContractTypeRules();          // "09" for a special program "R"
std::span<const ReceiverValueRule> ResponsiblePersonRules();     // "none": no CB0

// The insurance record's tables: which receiver's rule applies.
std::span<const ReceiverValueRule> MspTypeRules();        // "list B", "00803", "00680", "list D", "other"
std::span<const ReceiverValueRule> GroupNumberRules();    // "list B", "00803", "00680", "00870", "list D", "plain"
std::span<const ReceiverValueRule> SignatureSourceRules();  // "derived"
std::span<const ReceiverValueRule> OtherInsuranceNoteRules();  // "insured", "insured and payer"

// Whether the run's default intermediary code is in list A. Several
// records of every claim ask, of one code for the whole run: the last
// answer is kept.
bool DefaultCodeInListA(std::string_view defaultCode);

}  // namespace profprepare
