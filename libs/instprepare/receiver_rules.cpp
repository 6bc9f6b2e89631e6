/*
 * Holds the receivers' choices as constant tables and hands each out as a span, to be searched by
 * the caller with the codes of its run. A row names its codes, LOBs, output kind, the value picked
 * and, in a few rows, a version limit. Since the first matching row wins, narrow rows must stand
 * before the broader ones that would also match. The two functions at the end work on payer IDs
 * and qualifiers and use none of the tables.
 */
#include "libs/instprepare/receiver_rules.h"

#include <array>

#include "common/flatfile/text_fields.h"
#include "common/text_util.h"

namespace instprepare {

namespace {

using R = ReceiverValueRule;
constexpr OutputMatch Any = OutputMatch::Any, Nsf = OutputMatch::Nsf, Ansi = OutputMatch::Ansi;

// The lists joined where a rule names several (see intermediary_lists.h).
constexpr std::string_view kL1 = "00140|00362|88848|88849|88851|88853|88856";
constexpr std::string_view kL3 = "00090|09101|09201";
constexpr std::string_view kL4 = "20180|00180|00680";
constexpr std::string_view kL5 = "00400|84980|THIN1";
constexpr std::string_view kAV = "AVAIL|AVCON|AVCMN|AVAMN";

// The second row holds for ANSI output only, so "00290" has no match here with NSF.
constexpr std::array kPrimaryId{
    R{"00140|00362|88848|88849|88851|88853|88856|00010|10101|10201|10301|00320|00220|00150|00451|ABAPC", "", Any,
      "S_ID"},
    R{"00290|00380|CGSMC", "", Ansi, "S_ID"},
};

constexpr std::array kNsfReceiverId{R{"00220", "COM|MCD", Nsf, "00220"}};

// The values are names of block kinds, not text for the record. No code stands in two rows, so
// their order is free.
constexpr std::array kFileHeaderBlock{
    R{kL3, "", Any, "L3"},       R{"00380", "", Any, "00380"}, R{kL5, "", Any, "L5"},
    R{"00430", "", Any, "00430"}, R{"00320", "", Any, "00320"}, R{kL4, "", Any, "L4"},
    R{kL1, "", Any, "L1"},
};

constexpr std::array kSenderQualifier{R{kAV, "", Any, "ZZ"}};
constexpr std::array kReceiverQualifier{R{kAV, "", Any, "01"}};

constexpr std::array kAuthorizationPrefix{
    R{"HIGMK|NOVSI|00150|00010|10101|10201|10301|NGSDM", "", Any, "KESTR"},
    R{"ABCBS", "", Any, "PBSI"},
    R{kL3, "", Any, "FCSO"},
};

// "00451" has a row only from 5010 on; below that the table gives it no value.
constexpr std::array kAcknowledgment{
    R{kAV, "", Any, "1"},
    R{"00451", "", Any, "1", VersionMatch::From5010},
    R{"ABAPC", "", Any, "0"},
};

constexpr std::array kSerialControlNumber{R{"00290|00380|CGSMC|ABAPC", "", Any, "Y"}};

// Repeats the rows of kFixedInterchangeReceiver and kFixedGroupReceiver and adds the one for kL4
// with "COM". A receiver's changed ID therefore has to be entered in all three tables.
constexpr std::array kFixedReceiverId{
    R{kL4, "COM", Any, "133052274"},
    R{"00220", "", Any, "107039"},
    R{kAV, "", Any, "030240928"},
    R{"ABAPC", "", Any, "MDONLINE"},
};

constexpr std::array kFixedInterchangeReceiver{
    R{"00220", "", Any, "107039"},
    R{kAV, "", Any, "030240928"},
    R{"ABAPC", "", Any, "MDONLINE"},
};

constexpr std::array kFixedReceiverName{R{kAV, "", Any, "AVAILITY"}};
constexpr std::array kFixedInterchangeSender{R{kAV, "", Any, "AV09311993"}};

// Each letter answers one of the three break questions in turn: "NYY" means no new interchange,
// but a group per submitter and per provider. "00320" has a row here and none in kBreakFlags.
constexpr std::array kBreakFlagsUnderL1{
    R{"00320|AVAIL|AVCON|AVCMN|AVAMN", "", Any, "NYY"},
    R{"ABAPC", "", Any, "NNN"},
};

// "00150" gets "NYN" only from 5010 on and has no row for lower versions.
constexpr std::array kBreakFlags{
    R{kAV, "", Any, "NYY"},
    R{"00150", "", Any, "NYN", VersionMatch::From5010},
    R{"ABAPC", "", Any, "NNN"},
};

// The row without a LOB must stay last: it gives a blank for the LOBs of "00430" not named before
// it, and placed first it would hide the letters.
constexpr std::array kBatchLobLetter{
    R{"00430", "MCA|MEA", Any, "M"}, R{"00430", "MCD", Any, "D"}, R{"00430", "HMO", Any, "H"},
    R{"00430", "BC", Any, "B"},      R{"00430", "", Any, " "},
};

// Each value is two characters long, the fallback being two blanks. "MEA" is not listed beside
// "MCA" here, unlike in kBatchLobLetter, so it gets the blanks.
constexpr std::array kBatchLobCode{
    R{"00150", "MCA", Any, "03"},
    R{"00150", "MCD", Any, "12"},
    R{"00150", "COM", Any, "08"},
    R{"00150", "", Any, "  "},
};

// The version row has to stand before the two below it. An "AVCON" run under 5010 stops there with
// "AV01101957"; from 5010 on it passes that row and gets "58267". Put last, the version row would
// never be reached.
constexpr std::array kFixedGroupSender{
    R{"00260", "MCA|BC", Any, "KESTR"},
    R{kAV, "", Any, "AV01101957", VersionMatch::Below5010},
    R{"AVAIL|AVAMN", "", Any, "V08888"},
    R{"AVCON|AVCMN", "", Any, "58267"},
};

constexpr std::array kFixedSubmitterId{R{kL4, "COM", Any, "010021540"}};

constexpr std::array kFixedGroupReceiver{
    R{"00220", "", Any, "107039"},
    R{kAV, "", Any, "030240928"},
    R{"ABAPC", "", Any, "MDONLINE"},
};

// The code column holds the payer's source letter here, not an intermediary code. The last row,
// empty in both columns, is the default "3" and must remain last.
constexpr std::array kL3PrimaryPayerCode{
    R{"C|Z", "", Any, "Z"},
    R{"G|I", "", Any, "2"},
    R{"D", "", Any, "1"},
    R{"", "", Any, "3"},
};

// Chosen by LOB alone, as no row names a code. "COM" is not listed and so falls to the last row,
// "PRIVATE".
constexpr std::array kDefaultGroupName{
    R{"", "BC|HMO", Any, "BLUE CROSS"},
    R{"", "MCD", Any, "MEDICAID"},
    R{"", "CHA|TRI", Any, "CHAMPUS"},
    R{"", "", Any, "PRIVATE"},
};

// There is no default row: another letter, or a LOB other than "COM", finds no suffix.
constexpr std::array kPayCardSuffix{
    R{"N", "COM", Any, "NOCD"},
    R{"C", "COM", Any, "CARD"},
    R{"B", "COM", Any, "BNCD"},
};

}  // namespace

// The spans in this group view constants that last for the whole program, so callers may keep
// them.
std::span<const ReceiverValueRule> PrimarySubmitterIdRules() { return kPrimaryId; }
std::span<const ReceiverValueRule> NsfReceiverIdRules() { return kNsfReceiverId; }
std::span<const ReceiverValueRule> FileHeaderBlockRules() { return kFileHeaderBlock; }
std::span<const ReceiverValueRule> SenderQualifierRules() { return kSenderQualifier; }
std::span<const ReceiverValueRule> ReceiverQualifierRules() { return kReceiverQualifier; }
std::span<const ReceiverValueRule> AuthorizationPrefixRules() { return kAuthorizationPrefix; }
std::span<const ReceiverValueRule> AcknowledgmentRules() { return kAcknowledgment; }
std::span<const ReceiverValueRule> SerialControlNumberRules() { return kSerialControlNumber; }
std::span<const ReceiverValueRule> FixedReceiverIdRules() { return kFixedReceiverId; }
std::span<const ReceiverValueRule> FixedInterchangeReceiverRules() { return kFixedInterchangeReceiver; }
std::span<const ReceiverValueRule> FixedReceiverNameRules() { return kFixedReceiverName; }
std::span<const ReceiverValueRule> FixedInterchangeSenderRules() { return kFixedInterchangeSender; }
std::span<const ReceiverValueRule> BreakFlagRulesUnderL1() { return kBreakFlagsUnderL1; }
std::span<const ReceiverValueRule> BreakFlagRules() { return kBreakFlags; }
std::span<const ReceiverValueRule> BatchBlockLobLetterRules() { return kBatchLobLetter; }
std::span<const ReceiverValueRule> BatchBlockLobCodeRules() { return kBatchLobCode; }
std::span<const ReceiverValueRule> FixedGroupSenderRules() { return kFixedGroupSender; }
std::span<const ReceiverValueRule> FixedSubmitterIdRules() { return kFixedSubmitterId; }
std::span<const ReceiverValueRule> FixedGroupReceiverRules() { return kFixedGroupReceiver; }
std::span<const ReceiverValueRule> L3PrimaryPayerCodeRules() { return kL3PrimaryPayerCode; }
std::span<const ReceiverValueRule> DefaultGroupNameRules() { return kDefaultGroupName; }
std::span<const ReceiverValueRule> PayCardSuffixRules() { return kPayCardSuffix; }

std::string MappedPayerId(const prepcore::PayerIdMap& map, std::string_view payerId, bool trimExtensions,
                          bool* mapped) {
  bool found = false;
  std::string result;
  map.MapPayerIdFromControlFile(payerId, found, result);
  // A mapped ID is returned as the map gave it and is never cut. Without a mapping the result is
  // built anew from the payer ID: " 1234567 " becomes "12345" with trimExtensions and "1234567"
  // without.
  if (!found) {
    result = common::Trim(payerId);
    if (trimExtensions && result.size() > 5) result.resize(5);
  }
  if (mapped != nullptr) *mapped = found;
  return result;
}

}  // namespace instprepare

namespace instprepare {

std::string ReceiverSecondaryQualifier(std::string_view qualifier, std::string_view intermediary,
                                       std::string_view lob) {
  // Only this LOB is changed: with "COM", "1A" stays "1A" for "00220".
  if (intermediary == "00220" && lob == "BC" && qualifier == "1A") return "G2";
  // Just two of the four codes in kAV are meant; "AVAIL" and "AVCON" keep the qualifier they were
  // given.
  if ((intermediary == "AVAMN" || intermediary == "AVCMN") &&
      common::flatfile::IsValueInList(qualifier, {"1A|1B|1C|1D|1G|1H|G2"}))
    return "G2";
  return std::string(qualifier);
}

}  // namespace instprepare
