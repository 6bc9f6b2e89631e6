// The HETS server's reply on arbitrary bytes: the transmission header taken
// off, the reply classified, and the report lines' fields, reject code and
// error line read. Never crashes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "eligibility/hets/response/hets_response.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace eligibility::hets;
  static const std::string path = scratchFolder() + "/HETS271.DAT";
  writeBytes(path, data, size);
  StripMedicareHETSHeader(path);
  ClassifyMedicareHETSResponse(path);
  std::vector<std::string> lines;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const std::vector<std::string>& lead :
       {std::vector<std::string>{}, {"2100C"}, {"2100C", "NM1"}, {"ISA"}, {"", ""}})
    for (const int n : {-1, 0, 1, 2, 9, 100}) MedicareHETSReportField(lines, lead, n);
  MedicareHETSRejectCode(lines);
  for (const std::string& line : lines) {
    std::string code, text;
    ParseMedicareHETSErrorLine(line, code, text);
  }
  return 0;
}
