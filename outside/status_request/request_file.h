// The claim status request file of the request libraries, read by the 276
// translator: our own flat layout in Windows-1252, CR LF after each record.
// One header record ("HDR") and one record per requested claim ("CLM"),
// each a row of fixed-width fields, text left-aligned and blank-padded.
#pragma once

#include <string>
#include <vector>

namespace outside::status_request {

struct RequestHeader {
  std::string kind;            // "U" institutional, "H" professional
  std::string test;            // "T" test, "P" production
  std::string runDate;         // yyyymmdd
  std::string runTime;         // hhmmss
  std::string submitterId;
  std::string submitterName;
  std::string userId;
  std::string productVersion;
  std::string claimCount;      // the CLM records that follow
};

struct RequestClaim {
  std::string lob, payerId, billingProvider, billingNpi, typeOfBill, patientControlNumber;
  std::string claim;           // the claim number
  std::string traceNumber;
  std::string patientLastName, patientFirstName, patientInitial;
  std::string patientBirthDate;  // yyyymmdd or empty
  std::string patientSex;
  std::string insuredId;
  std::string serviceFrom, serviceThrough;  // yyyymmdd or empty
  std::string charges;         // dollars with two decimals
  std::string icnDcn;          // the payer's claim number when known
  std::string dental;          // "Y" for a dental claim
};

// A value longer than its field is refused (std::length_error), never cut.
std::string FormatHeader(const RequestHeader& header);
std::string FormatClaim(const RequestClaim& claim);

// The file's bytes back into records, fields trimmed. False with a reason
// when a record has the wrong length or type, the header is missing or not
// first, or the count disagrees with the claim records.
bool ParseRequestFile(const std::string& bytes, RequestHeader& header, std::vector<RequestClaim>& claims,
                      std::string& reason);

}  // namespace outside::status_request
