// The professional receivers' value tables (the shared rule form and its
// lookup are prepcore's).
#pragma once

#include <span>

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

}  // namespace profprepare
