// The EDI contact list of the ANSI submitter records: up to six (number,
// qualifier) entries built from the submitter's e-mail, phone, fax and its
// three stored contacts, with the receivers' own preparation and order.
#pragma once

#include <array>
#include <string>

namespace prepcore {

struct TEdiContactInfo {
  std::string Number, Qualifier;
  bool operator==(const TEdiContactInfo&) const = default;
};

using EdiContactList = std::array<TEdiContactInfo, 6>;

struct EdiContactInput {
  std::array<TEdiContactInfo, 3> Contacts;
  std::string Email, Phone, Fax;
  std::string Vendor;  // changed by the receiver preparation
  int AnsiVersionOrdinal = 0;
  bool SuppressDiscreteEmail = false;
  // The receiver's rules: whether its preparation runs, whether it clears
  // the special contacts first, whether it reorders the list, and whether
  // its special qualifier is "EM" before the 5010 versions.
  bool PrepareContacts = false;
  bool ClearSpecialContacts = false;
  bool ReceiverOrder = false;
  bool SpecialIsEmailBefore5010 = false;
};

// "EM" from ordinal 2, else "EM" or "ED" by the receiver.
std::string SpecialContactQualifier(const EdiContactInput& input);

// The six entries; the input's contacts and Vendor keep what the
// preparation made of them.
EdiContactList BuildEdiContactList(EdiContactInput& input);

}  // namespace prepcore
