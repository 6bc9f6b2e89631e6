// The listing lines of the response archives on arbitrary text, one line per
// input: the line of each kind and the records of each program. Never
// crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "responses/archives/response_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace responses;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (const ResponseKind kind :
       {ResponseKind::Ack997, ResponseKind::Ack824, ResponseKind::ClaimStatus277, ResponseKind::Eligibility271}) {
    ListingEntry entry;
    bool badDateTime = false;
    ParseListingLine(kind, line, entry, &badDateTime);
  }
  TAnsi997DirectoryListingInfo ack;
  TAnsi824DirectoryListingInfo advice;
  TAnsi277DirectoryListingInfo status;
  TAnsi271DirectoryListingInfo eligibility;
  ParseListingLine(line, ack);
  ParseListingLine(line, advice);
  ParseListingLine(line, status);
  ParseListingLine(line, eligibility);
  PostingDetailName(line);
  return 0;
}
