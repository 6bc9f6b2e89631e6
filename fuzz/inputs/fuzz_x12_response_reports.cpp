// The response report programs on arbitrary files: the interchange model,
// every listing, report and import of each program kind, and the eligibility
// program's trace list, single loop and HETS reply. Never crashes; an import
// line has its field count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_common.h"
#include "outside/x12responses/x12_responses.h"

namespace {

int countFields(const std::string& line) {
  int fields = 1;
  for (const char c : line) fields += c == '|';
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace x12responses;
  static const std::string input = scratchFolder() + "/RESP.X12";
  static const std::string output = scratchFolder() + "/RESP.TXT";
  writeBytes(input, data, size);
  Interchange x;
  if (!LoadInterchange(input, x)) return 0;
  TransactionSets(x);
  StatusLoops(x);
  FirstClaimTraceNumber(x);
  AcknowledgedClaimType(x);
  for (const Kind kind : {Kind::Ack997, Kind::Advice824, Kind::Status277, Kind::Eligibility271}) {
    ListingLine(x, kind, "RESP.X12");
    ReportText(x, kind, "RESP.X12", false);
    ReportText(x, kind, "RESP.X12", true);
  }
  for (const std::string& line : ImportLines(x))
    if (countFields(line) != kImportFieldCount) std::abort();
  const ProgramSpec eligibility{"ELGRPT71", Kind::Eligibility271, false};
  const std::string trace = FirstClaimTraceNumber(x);
  for (const char* option : {"/TRACE_LIST", "/REPORT_HETS", "/REPORT_ONE"}) {
    std::string args[] = {"ELGRPT71", input, output, option, trace.empty() ? "1" : trace};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
    RunReportProgram(eligibility, option == std::string("/REPORT_ONE") ? 5 : 4, argv);
  }
  return 0;
}
