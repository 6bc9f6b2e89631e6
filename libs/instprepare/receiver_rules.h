// The UB-92 receivers' choices that only pick a value per intermediary code,
// LOB, output kind or version level, as tables (first matching row wins),
// and the payer ID lookup the header and payer records share.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "libs/prepcore/payer_id_map.h"
#include "libs/prepcore/receiver_value_rules.h"

namespace instprepare {

using prepcore::OutputMatch;
using prepcore::PickReceiverValue;
using prepcore::ReceiverValueRule;
using prepcore::VersionMatch;

// File header.
std::span<const ReceiverValueRule> PrimarySubmitterIdRules();  // "S_ID" when S_ID is primary
std::span<const ReceiverValueRule> NsfReceiverIdRules();       // receiver ID in place of the payer's
std::span<const ReceiverValueRule> FileHeaderBlockRules();     // kind of the intermediary block
std::span<const ReceiverValueRule> SenderQualifierRules();
std::span<const ReceiverValueRule> ReceiverQualifierRules();
std::span<const ReceiverValueRule> AuthorizationPrefixRules();  // followed by the version digits
std::span<const ReceiverValueRule> AcknowledgmentRules();
std::span<const ReceiverValueRule> SerialControlNumberRules();  // "Y": the serial is the ISA13
std::span<const ReceiverValueRule> FixedReceiverIdRules();
std::span<const ReceiverValueRule> FixedInterchangeReceiverRules();
std::span<const ReceiverValueRule> FixedReceiverNameRules();
std::span<const ReceiverValueRule> FixedInterchangeSenderRules();
// The three break flags, new interchange / group per submitter / group per
// provider, as "YNN" texts; the first table when the run's code is in L1.
std::span<const ReceiverValueRule> BreakFlagRulesUnderL1();
std::span<const ReceiverValueRule> BreakFlagRules();

// Provider batch header.
std::span<const ReceiverValueRule> BatchBlockLobLetterRules();   // "00430": the LOB letter
std::span<const ReceiverValueRule> BatchBlockLobCodeRules();     // "00150": the LOB code
std::span<const ReceiverValueRule> FixedGroupSenderRules();
std::span<const ReceiverValueRule> FixedSubmitterIdRules();
std::span<const ReceiverValueRule> FixedGroupReceiverRules();

// Payer record 30: the primary payer code of L3 by the payer's source
// letter, the group name of "00230" by the payer's LOB and the PAYCARD
// suffixes of L1 (codes are the PAYCARD letters).
std::span<const ReceiverValueRule> L3PrimaryPayerCodeRules();
std::span<const ReceiverValueRule> DefaultGroupNameRules();
std::span<const ReceiverValueRule> PayCardSuffixRules();

// The payer ID as sent: its mapped ID (mapped true), else the trimmed ID,
// cut to five characters with `trimExtensions`.
std::string MappedPayerId(const prepcore::PayerIdMap& map, std::string_view payerId, bool trimExtensions,
                          bool* mapped = nullptr);

}  // namespace instprepare

namespace instprepare {

// A secondary ID qualifier as the receiver wants it: "1A" becomes "G2" for
// "00220" with LOB "BC"; any legacy qualifier becomes "G2" for "AVAMN" and
// "AVCMN".
std::string ReceiverSecondaryQualifier(std::string_view qualifier, std::string_view intermediary,
                                       std::string_view lob);

}  // namespace instprepare
