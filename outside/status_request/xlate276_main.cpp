// XLATE276 [input [output]]: the 276 translator. Reads a claim status
// request file of the request libraries (default XLATE276.REQ in the working
// folder) and writes it as an X12 276 of 005010X212 (default XLATE276.DAT).
// Exit 0 done, 2 input unreadable, 3 output not written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "outside/status_request/request_file.h"
#include "outside/x12responses/control_counter.h"
#include "outside/x12responses/x12_writer.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

namespace {

using outside::status_request::RequestClaim;
using outside::status_request::RequestHeader;
using outside::x12::X12Writer;

constexpr int kDone = 0, kUnreadable = 2, kNotWritten = 3;

// The request file lies in a shared folder: read only when a regular file
// stands there, never waited on nor read without end.
std::optional<std::string> ReadAll(const std::string& path) {
  platform::ReadResult read = platform::ReadRegularFile(path, platform::kFlatFileReadCap);
  if (!read.ok()) return std::nullopt;
  return std::move(read.bytes);
}

// Loops 2000A (payer), 2000B (submitter), 2000C (billing provider) and
// 2000D (one claim) in hierarchy order.
void WriteClaims(X12Writer& x12, const RequestHeader& header, const std::vector<RequestClaim>& claims) {
  // Payer, then billing provider, keeping the file's order inside each.
  std::map<std::string, std::map<std::tuple<std::string, std::string>, std::vector<const RequestClaim*>>> byPayer;
  std::vector<std::string> payerOrder;
  for (const RequestClaim& claim : claims) {
    if (!byPayer.contains(claim.payerId)) payerOrder.push_back(claim.payerId);
    byPayer[claim.payerId][{claim.billingNpi, claim.billingProvider}].push_back(&claim);
  }
  int hl = 0;
  for (const std::string& payer : payerOrder) {
    const int payerLevel = ++hl;
    x12.Segment("HL", {std::to_string(payerLevel), "", "20", "1"});
    x12.Segment("NM1", {"PR", "2", payer, "", "", "", "", "PI", payer});
    const int submitterLevel = ++hl;
    x12.Segment("HL", {std::to_string(submitterLevel), std::to_string(payerLevel), "21", "1"});
    x12.Segment("NM1", {"41", "2", header.submitterName, "", "", "", "", "46", header.submitterId});
    for (const auto& [provider, providerClaims] : byPayer[payer]) {
      const auto& [npi, billingProvider] = provider;
      const int providerLevel = ++hl;
      x12.Segment("HL", {std::to_string(providerLevel), std::to_string(submitterLevel), "19", "1"});
      x12.Segment("NM1", {"1P", "2", billingProvider.empty() ? npi : billingProvider, "", "", "", "",
                          npi.empty() ? "" : "XX", npi});
      for (const RequestClaim* c : providerClaims) {
        x12.Segment("HL", {std::to_string(++hl), std::to_string(providerLevel), "22", "0"});
        if (!c->patientBirthDate.empty()) x12.Segment("DMG", {"D8", c->patientBirthDate, c->patientSex});
        x12.Segment("NM1", {"IL", "1", c->patientLastName, c->patientFirstName, c->patientInitial, "", "",
                            c->insuredId.empty() ? "" : "MI", c->insuredId});
        x12.Segment("TRN", {"1", c->traceNumber});
        if (!c->icnDcn.empty()) x12.Segment("REF", {"1K", c->icnDcn});
        if (header.kind == "U" && !c->typeOfBill.empty()) x12.Segment("REF", {"BLT", c->typeOfBill});
        if (!c->patientControlNumber.empty()) x12.Segment("REF", {"EJ", c->patientControlNumber});
        x12.Segment("AMT", {"T3", c->charges.empty() ? "0" : c->charges});
        if (!c->serviceFrom.empty()) {
          const std::string& through = c->serviceThrough.empty() ? c->serviceFrom : c->serviceThrough;
          x12.Segment("DTP", {"472", "RD8", c->serviceFrom + "-" + through});
        }
      }
    }
  }
}

// control: the file's number from the counter, the same in every envelope.
std::string Translate(const RequestHeader& header, const std::vector<RequestClaim>& claims, long control) {
  X12Writer x12;
  const std::string receiver = claims.empty() ? std::string("RECEIVER") : claims.front().payerId;
  const std::string time4 = header.runTime.substr(0, 4);
  x12.BeginInterchange({header.submitterId, receiver, header.runDate.substr(2), time4, control, header.test == "T"});
  x12.BeginGroup({"HR", header.submitterId, receiver, header.runDate, time4, control, "005010X212"});
  x12.BeginTransaction("276", "005010X212");
  x12.Segment("BHT", {"0010", "13", "K" + std::to_string(control), header.runDate, time4});
  WriteClaims(x12, header, claims);
  x12.EndTransaction();
  x12.EndGroup();
  x12.EndInterchange();
  return x12.Text();
}

// Through a new file renamed over the output, so a reader never sees half of it.
bool WriteOutput(const std::string& path, const std::string& bytes) {
  // Made exclusively and written through its own descriptor, never reopened by name.
  return platform::WriteFileDurably(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string input = platform::toSlashes(argc > 1 ? argv[1] : "XLATE276.REQ");
  const std::string output = platform::toSlashes(argc > 2 ? argv[2] : "XLATE276.DAT");
  try {
    const auto bytes = ReadAll(platform::resolvePath(input));
    RequestHeader header;
    std::vector<RequestClaim> claims;
    std::string reason;
    if (!bytes || !outside::status_request::ParseRequestFile(*bytes, header, claims, reason) ||
        header.runDate.size() != 8 || header.runTime.size() != 6) {
      std::fprintf(stderr, "XLATE276: %s is not a readable claim status request file%s%s\n", input.c_str(),
                   reason.empty() ? "" : ": ", reason.c_str());
      return kUnreadable;
    }
    // Numbered from the counter beside the program: two runs in one minute
    // never share a control number.
    const long control = outside::x12::NextControlNumber(outside::x12::FileBesideProgram(argv[0], "XLATE276.CNT"));
    if (control == 0) {
      std::fprintf(stderr, "XLATE276: its control number counter could not be written\n");
      return kNotWritten;
    }
    std::string x12;
    try {
      x12 = Translate(header, claims, control);
    } catch (const outside::x12::X12ElementError& e) {
      std::fprintf(stderr, "XLATE276: %s\n", e.what());
      return kUnreadable;
    }
    if (!WriteOutput(output, x12)) {
      std::fprintf(stderr, "XLATE276: %s could not be written\n", output.c_str());
      return kNotWritten;
    }
    return kDone;
  } catch (...) {
    return kNotWritten;
  }
}
