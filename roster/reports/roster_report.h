// What the roster claim detail and reject reports print, without Qt: the
// roster's header values read once, and the texts of the title and of the
// first page's child bands, each band only when it has something to show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rosterbilling {

struct RosterReportHeader {
  std::string status, process, clinic, payerId, lob, providerId, pos, serviceDate, type, hcpcs;
  std::string upin, idType, refName, refAdd1, refAdd2, refCity, refState, refZip, refPhone, refTaxId, refTaxType,
      refNpi;
  std::string facName, facAdd1, facAdd2, facCity, facState, facZip, facId, facIdType, facType, facTaxId, facTaxType,
      facNpi, procDesc;
  double vaccine = 0, admin = 0, totalCharge = 0;
  long totalCount = 0;
};

// From BSROSTER of database, by roster number; false when there is no row.
bool ReadRosterReportHeader(const std::string& database, long roster, RosterReportHeader& header);

// The lines a report takes: the roster's, rejected (RL_ERRMSG set) or not.
std::string RosterReportFilter(long roster, bool rejects);

std::string RosterReportTitle(std::string_view productName, bool rejects);
// "Hepatitis", "Influenza", "Pneumonia", else the code.
std::string RosterTypeName(std::string_view type);
// "mm/dd/yyyy" of a stored yyyymmdd date, "" for none.
std::string RosterReportDate(std::string_view stored);
std::string RosterReportMoney(double amount);
// A zip of 6 or more characters as its first five, a dash and the rest.
std::string RosterReportZip(std::string_view zip);
// FormatPhoneNumber, "" for a phone without digits.
std::string RosterReportPhone(std::string_view phone);

// One child band: its lines of "caption value" pairs.
struct RosterReportBand {
  std::string name;
  std::vector<std::pair<std::string, std::string>> items;
};
// The title's ID/Type of the referring physician, and the child bands that
// print on the first page, in order.
std::string RosterReferringIdAndType(const RosterReportHeader& h);
std::vector<RosterReportBand> RosterReportChildBands(const RosterReportHeader& h);

}  // namespace rosterbilling
