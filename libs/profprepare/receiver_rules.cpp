/*
 * Holds the values that depend on receiver, line of business and output format as constant tables,
 * and hands each table out as a read-only span. A row pairs a receiver list and a line-of-business
 * list with an output match and the value; choosing a row is left to the caller. The spans point
 * to static data, so they stay valid for the whole run. The one function with logic answers
 * whether a default code is in list A and remembers its last answer.
 */
#include "libs/profprepare/receiver_rules.h"

#include <array>
#include <string>

#include "libs/profprepare/intermediary_lists.h"

namespace profprepare {

namespace {

// The rows overlap and run from narrow to wide: 00803 with COM gives FS and stands before the
// 00803 row that gives 000001. Keep that order for any reader that takes the first fit.
constexpr std::array kSerialRules{
    ReceiverValueRule{"00803", "COM", OutputMatch::Any, "FS"},
    ReceiverValueRule{"00803", "", OutputMatch::Any, "000001"},
    ReceiverValueRule{"00680|00700|00870", "", OutputMatch::Any, "000001"},
    ReceiverValueRule{kListD, "COM", OutputMatch::Any, "FS"},
    ReceiverValueRule{"", "", OutputMatch::Any, "S"},
};

// The ANSI row stands first, ahead of the receiver rows, which are open to any output. Taken in
// order, 00720 with MCB gives 00301 in ANSI output and 00104 otherwise.
constexpr std::array kNationalRules{
    ReceiverValueRule{"", "", OutputMatch::Ansi, "00301"},
    ReceiverValueRule{"00865", "", OutputMatch::Any, "00200"},
    ReceiverValueRule{"00720", "MCB|MEB", OutputMatch::Any, "00104"},
    ReceiverValueRule{"00720", "", OutputMatch::Any, "00103"},
    ReceiverValueRule{kListC, "BS|HMO|HME|COM", OutputMatch::Any, "00200"},
};

// The same three rows end the national table, so a change to one of them probably concerns both;
// the ANSI and 00865 rows have no counterpart here.
constexpr std::array kLocalRules{
    ReceiverValueRule{"00720", "MCB|MEB", OutputMatch::Any, "00104"},
    ReceiverValueRule{"00720", "", OutputMatch::Any, "00103"},
    ReceiverValueRule{kListC, "BS|HMO|HME|COM", OutputMatch::Any, "00200"},
};

constexpr std::array kAuthorizationRules{
    ReceiverValueRule{"HIGMK|NOVSI|00150|00650|00510|10102|10202|10302|NGSDM", "", OutputMatch::Any, "KESTR"},
    ReceiverValueRule{"ABCBS", "", OutputMatch::Any, "PBSI"},
    ReceiverValueRule{kListC, "", OutputMatch::Any, "FCSO"},
};

// Here 00720 has its number for ANSI output only, while the interchange table below gives the same
// number for any output. The 00870 row is limited to NSF.
constexpr std::array kReceiverIdRules{
    ReceiverValueRule{"00680", "COM", OutputMatch::Any, "133052274"},
    ReceiverValueRule{"00870", "", OutputMatch::Nsf, "00870"},
    ReceiverValueRule{"00720", "", OutputMatch::Ansi, "107039"},
    ReceiverValueRule{kListE, "", OutputMatch::Any, "030240928"},
    ReceiverValueRule{"ABAPC", "", OutputMatch::Any, "MDOL837"},
};

constexpr std::array kInterchangeReceiverRules{
    ReceiverValueRule{"00720", "", OutputMatch::Any, "107039"},
    ReceiverValueRule{kListE, "", OutputMatch::Any, "030240928"},
    ReceiverValueRule{"ABAPC", "", OutputMatch::Any, "MDOL837"},
};

// The last member is a label for a way of filling the field, not text to be written as it stands.
// The same goes for words such as "search", "list D" and "plain" in later tables.
constexpr std::array kPatientDeathRules{
    ReceiverValueRule{kListB, "", OutputMatch::Any, "N, date with D"},
    ReceiverValueRule{"00680", "", OutputMatch::Any, "N"},
    ReceiverValueRule{"00870", "", OutputMatch::Any, "N when empty"},
};

constexpr std::array kLegalRepresentativeRules{
    ReceiverValueRule{"00803|00870|00720", "", OutputMatch::Any, "Y or N"},
};

constexpr std::array kTypeOfClaimRules{
    ReceiverValueRule{"00803|00680|00870", "", OutputMatch::Any, "search"},
    ReceiverValueRule{kListD, "", OutputMatch::Any, "list D"},
};

constexpr std::array kClaimSequenceRules{
    ReceiverValueRule{kListB, "COM", OutputMatch::Any, "blank"},
    ReceiverValueRule{"00803", "COM", OutputMatch::Any, "blank"},
    ReceiverValueRule{kListD, "COM", OutputMatch::Any, "blank"},
};

// Each row gives 09, so their order does not matter; what counts is the pairing. VA appears with
// 00951 only, and CHA with list D only.
constexpr std::array kContractTypeRules{
    ReceiverValueRule{"00951", "TRI|VA", OutputMatch::Any, "09"},
    ReceiverValueRule{kListA, "TRI", OutputMatch::Any, "09"},
    ReceiverValueRule{kListD, "CHA|TRI", OutputMatch::Any, "09"},
    ReceiverValueRule{"00820", "TRI", OutputMatch::Any, "09"},
};

constexpr std::array kResponsiblePersonRules{
    ReceiverValueRule{kListD, "", OutputMatch::Any, "none"},
    ReceiverValueRule{"00680|00870", "", OutputMatch::Any, "none"},
    ReceiverValueRule{"00720", "MCD", OutputMatch::Any, "none"},
};

// The last row names neither receiver nor line of business and has to stay last, or a reader
// taking the first fit would never get to the rows for single receivers.
constexpr std::array kMspTypeRules{
    ReceiverValueRule{kListB, "", OutputMatch::Any, "list B"},
    ReceiverValueRule{"00803", "", OutputMatch::Any, "00803"},
    ReceiverValueRule{"00680", "", OutputMatch::Any, "00680"},
    ReceiverValueRule{kListD, "", OutputMatch::Any, "list D"},
    ReceiverValueRule{"", "", OutputMatch::Any, "other"},
};

// The list D row is for NSF only, so in ANSI output a list D receiver with no earlier row ends at
// the closing "plain". The first three rows give "plain" as well; they matter for a code that is
// also in a later list.
constexpr std::array kGroupNumberRules{
    ReceiverValueRule{kListA, "", OutputMatch::Any, "plain"},
    ReceiverValueRule{kListF, "", OutputMatch::Any, "plain"},
    ReceiverValueRule{"00951", "", OutputMatch::Any, "plain"},
    ReceiverValueRule{kListB, "", OutputMatch::Any, "list B"},
    ReceiverValueRule{"00803", "", OutputMatch::Any, "00803"},
    ReceiverValueRule{"00680", "", OutputMatch::Any, "00680"},
    ReceiverValueRule{"00870", "", OutputMatch::Any, "00870"},
    ReceiverValueRule{kListD, "", OutputMatch::Nsf, "list D"},
    ReceiverValueRule{"", "", OutputMatch::Any, "plain"},
};

constexpr std::array kSignatureSourceRules{
    ReceiverValueRule{"00680|00870", "", OutputMatch::Any, "derived"},
};

// Both rows are limited to MCD in NSF output and differ in what they name: the insured alone for
// 00803, the insured and the payer for list D.
constexpr std::array kOtherInsuranceNoteRules{
    ReceiverValueRule{"00803", "MCD", OutputMatch::Nsf, "insured"},
    ReceiverValueRule{kListD, "MCD", OutputMatch::Nsf, "insured and payer"},
};

}  // namespace

std::span<const ReceiverValueRule> SerialNumberRules() { return kSerialRules; }
std::span<const ReceiverValueRule> NationalVersionRules() { return kNationalRules; }
std::span<const ReceiverValueRule> LocalVersionRules() { return kLocalRules; }
std::span<const ReceiverValueRule> AuthorizationRules() { return kAuthorizationRules; }
std::span<const ReceiverValueRule> FixedReceiverIdRules() { return kReceiverIdRules; }
std::span<const ReceiverValueRule> FixedInterchangeReceiverRules() { return kInterchangeReceiverRules; }
std::span<const ReceiverValueRule> PatientDeathRules() { return kPatientDeathRules; }
std::span<const ReceiverValueRule> LegalRepresentativeRules() { return kLegalRepresentativeRules; }
std::span<const ReceiverValueRule> TypeOfClaimRules() { return kTypeOfClaimRules; }
std::span<const ReceiverValueRule> ClaimSequenceRules() { return kClaimSequenceRules; }
std::span<const ReceiverValueRule> ContractTypeRules() { return kContractTypeRules; }
std::span<const ReceiverValueRule> ResponsiblePersonRules() { return kResponsiblePersonRules; }
std::span<const ReceiverValueRule> MspTypeRules() { return kMspTypeRules; }
std::span<const ReceiverValueRule> GroupNumberRules() { return kGroupNumberRules; }
std::span<const ReceiverValueRule> SignatureSourceRules() { return kSignatureSourceRules; }
std::span<const ReceiverValueRule> OtherInsuranceNoteRules() { return kOtherInsuranceNoteRules; }

// Searches the list only when the code differs from the previous call on the same thread: two
// calls with one code cost one search. The list is constant, so a kept answer cannot go stale, and
// thread_local storage spares a lock.
bool DefaultCodeInListA(std::string_view defaultCode) {
  thread_local std::string lastCode;
  thread_local int lastAnswer = -1;
  // The -1 marks that nothing has been asked yet. Without it, a first call with an empty code
  // would match the still empty lastCode and return an answer never worked out.
  if (lastAnswer < 0 || defaultCode != lastCode) {
    // The text is copied because the caller's view may not outlive the call.
    lastCode.assign(defaultCode);
    lastAnswer = InList(defaultCode, kListA) ? 1 : 0;
  }
  return lastAnswer != 0;
}

}  // namespace profprepare
