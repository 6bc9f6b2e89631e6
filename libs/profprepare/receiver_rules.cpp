#include "libs/profprepare/receiver_rules.h"

#include <array>

#include "libs/profprepare/intermediary_lists.h"

namespace profprepare {

namespace {

constexpr std::array kSerialRules{
    ReceiverValueRule{"00803", "COM", OutputMatch::Any, "FS"},
    ReceiverValueRule{"00803", "", OutputMatch::Any, "000001"},
    ReceiverValueRule{"00680|00700|00870", "", OutputMatch::Any, "000001"},
    ReceiverValueRule{kListD, "COM", OutputMatch::Any, "FS"},
    ReceiverValueRule{"", "", OutputMatch::Any, "S"},
};

constexpr std::array kNationalRules{
    ReceiverValueRule{"", "", OutputMatch::Ansi, "00301"},
    ReceiverValueRule{"00865", "", OutputMatch::Any, "00200"},
    ReceiverValueRule{"00720", "MCB|MEB", OutputMatch::Any, "00104"},
    ReceiverValueRule{"00720", "", OutputMatch::Any, "00103"},
    ReceiverValueRule{kListC, "BS|HMO|HME|COM", OutputMatch::Any, "00200"},
};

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

}  // namespace

std::span<const ReceiverValueRule> SerialNumberRules() { return kSerialRules; }
std::span<const ReceiverValueRule> NationalVersionRules() { return kNationalRules; }
std::span<const ReceiverValueRule> LocalVersionRules() { return kLocalRules; }
std::span<const ReceiverValueRule> AuthorizationRules() { return kAuthorizationRules; }
std::span<const ReceiverValueRule> FixedReceiverIdRules() { return kReceiverIdRules; }
std::span<const ReceiverValueRule> FixedInterchangeReceiverRules() { return kInterchangeReceiverRules; }

}  // namespace profprepare
