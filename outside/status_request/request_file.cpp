/*
 * Converts request headers and claims to fixed-width text records and back. Both directions walk
 * the same column tables, so a width or an order changed there changes writer and reader together,
 * and files in the former layout no longer parse. Format pads and refuses what is too long;
 * ParseRequestFile splits at CR LF, checks type and length, and only then lets Parse cut the line
 * into fields.
 */
#include "outside/status_request/request_file.h"

#include <iterator>
#include <stdexcept>
#include <string_view>

namespace outside::status_request {
namespace {

// Ties a string member to its width, so that one loop can serve any record type.
template <class Record>
struct Column {
  std::string Record::*field;
  std::size_t width;
};

// The widths add up to 130, so a header line is 133 characters with its type and without CR LF.
constexpr Column<RequestHeader> kHeaderColumns[] = {
    {&RequestHeader::kind, 1},           {&RequestHeader::test, 1},          {&RequestHeader::runDate, 8},
    {&RequestHeader::runTime, 6},        {&RequestHeader::submitterId, 16},  {&RequestHeader::submitterName, 60},
    {&RequestHeader::userId, 10},        {&RequestHeader::productVersion, 20}, {&RequestHeader::claimCount, 8}};

// The order here is the order in the file. The widths add up to 218, a line of 221 with the type.
constexpr Column<RequestClaim> kClaimColumns[] = {
    {&RequestClaim::lob, 3},
    {&RequestClaim::payerId, 9},
    {&RequestClaim::billingProvider, 15},
    {&RequestClaim::billingNpi, 10},
    {&RequestClaim::typeOfBill, 3},
    {&RequestClaim::patientControlNumber, 20},
    {&RequestClaim::claim, 10},
    {&RequestClaim::traceNumber, 20},
    {&RequestClaim::patientLastName, 20},
    {&RequestClaim::patientFirstName, 9},
    {&RequestClaim::patientInitial, 1},
    {&RequestClaim::patientBirthDate, 8},
    {&RequestClaim::patientSex, 1},
    {&RequestClaim::insuredId, 30},
    {&RequestClaim::serviceFrom, 8},
    {&RequestClaim::serviceThrough, 8},
    {&RequestClaim::charges, 12},
    {&RequestClaim::icnDcn, 30},
    {&RequestClaim::dental, 1}};

constexpr std::string_view kHeaderType = "HDR", kClaimType = "CLM";

template <class Record, std::size_t N>
std::string Format(std::string_view type, const Record& record, const Column<Record> (&columns)[N]) {
  std::string line(type);
  for (const auto& column : columns) {
    const std::string& value = record.*column.field;
    // Must come before the padding: the unsigned difference below would wrap to a huge count for a
    // longer value.
    if (value.size() > column.width)
      throw std::length_error("A request file value does not fit its field: " + value);
    line += value;
    line.append(column.width - value.size(), ' ');
  }
  return line + "\r\n";
}

template <class Record, std::size_t N>
std::size_t Width(const Column<Record> (&columns)[N]) {
  // Starts with the three characters of HDR or CLM; Parse skips the same three.
  std::size_t width = 3;
  for (const auto& column : columns) width += column.width;
  return width;
}

// Strips blanks at both ends, so leading blanks of a value do not survive a write and a read. An
// all-blank field becomes empty.
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The caller must have checked the line against Width first, since substr throws when it starts
// past the end.
template <class Record, std::size_t N>
Record Parse(std::string_view line, const Column<Record> (&columns)[N]) {
  Record record;
  std::size_t at = 3;
  for (const auto& column : columns) {
    record.*column.field = Trimmed(line.substr(at, column.width));
    at += column.width;
  }
  return record;
}

}  // namespace

std::string FormatHeader(const RequestHeader& header) { return Format(kHeaderType, header, kHeaderColumns); }
std::string FormatClaim(const RequestClaim& claim) { return Format(kClaimType, claim, kClaimColumns); }

// On false, header and claims may already hold the records read before the bad one, so use them
// only on true.
bool ParseRequestFile(const std::string& bytes, RequestHeader& header, std::vector<RequestClaim>& claims,
                      std::string& reason) {
  claims.clear();
  bool haveHeader = false;
  std::size_t start = 0, number = 0;
  while (start < bytes.size()) {
    ++number;
    const std::size_t end = bytes.find("\r\n", start);
    // The last record needs its CR LF too, which catches a file cut off inside a record.
    if (end == std::string::npos) {
      reason = "record " + std::to_string(number) + " has no line end";
      return false;
    }
    const std::string_view line(bytes.data() + start, end - start);
    start = end + 2;
    const std::string_view type = line.substr(0, 3);
    // The header is accepted as record 1 alone; a second one falls through to the error below.
    if (type == kHeaderType && !haveHeader && number == 1 && line.size() == Width(kHeaderColumns)) {
      header = Parse(line, kHeaderColumns);
      haveHeader = true;
    } else if (type == kClaimType && haveHeader && line.size() == Width(kClaimColumns)) {
      claims.push_back(Parse(line, kClaimColumns));
    } else {
      reason = "record " + std::to_string(number) + " is not a valid header or claim record";
      return false;
    }
  }
  if (!haveHeader) {
    reason = "the file has no header record";
    return false;
  }
  // Compared as text, so the count must be written without padding zeros: 007 does not match 7.
  if (header.claimCount != std::to_string(claims.size())) {
    reason = "the header counts " + header.claimCount + " claims, the file holds " + std::to_string(claims.size());
    return false;
  }
  return true;
}

}  // namespace outside::status_request
