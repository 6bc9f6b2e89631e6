// The delimited claim format the import library stand-ins read and the
// translator stand-in writes (see README.md in this folder).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace outside::claimimport {

struct ClaimLine {
  std::string Lob, PayerID, BillProv, Tob, Pcn, LastName, FirstName, Initial, ServFrom, ServThru;
  std::string Charges;  // decimal dollars as written
};

// The fields of a "CLM|..." line after its tag, '|' separated.
std::vector<std::string> SplitFields(std::string_view line);

// "CLM|" followed by the fields in their order.
std::string FormatClaimLine(const ClaimLine& claim);
// nullopt when the line is not a CLM line with all its fields.
std::optional<ClaimLine> ParseClaimLine(std::string_view line);

// Why a claim is rejected; "" when it is not.
std::string RejectReason(const ClaimLine& claim, bool institutional);

// A date "YYYYMMDD" that is a real day.
bool IsDateText(std::string_view text);
// Dollars; nullopt when the text is not a plain decimal number.
std::optional<double> ParseCharges(std::string_view text);

}  // namespace outside::claimimport
