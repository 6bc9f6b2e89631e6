// The segments of one eligibility request, built from its header row and
// its lines before anything is written, so a request that cannot be sent
// leaves nothing behind in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libs/prepcore/bound_table.h"

namespace rwtbxelg {

struct X12Segment {
  std::string id;
  std::vector<std::string> elements;
};
using SegmentList = std::vector<X12Segment>;

struct RequestSegments {
  SegmentList receiver;    // the information receiver's name loop
  SegmentList subscriber;  // from TRN (or NM1) on
  SegmentList dependent;   // empty when the patient is the subscriber
};

// One line of the request, its fields as trimmed texts by name.
struct RequestLine {
  long number = 0;
  std::vector<std::pair<std::string, std::string>> fields;
  const std::string& Text(const char* name) const;
};
using RequestLines = std::vector<RequestLine>;

// The lines of a request in line order (lines table on tag EL_REQNUM).
RequestLines ReadRequestLines(const prepcore::BoundTable& table, DATA4 data, long requestNumber);

// 0, or the row's error code with a text for the error report.
std::int32_t BuildRequestSegments(const prepcore::BoundTable& header, const RequestLines& lines, bool ansi5010,
                                  const std::string& trace, RequestSegments& out, std::string& problem);

// The information source's name loop of the header row in hand; badField
// names the first of its fields that holds a separator ("" when none).
SegmentList SourceSegments(const prepcore::BoundTable& header, std::string* badField = nullptr);

// "150.00" -> "150", "12.50" -> "12.5"; "" for zero.
std::string X12Amount(std::string text);

}  // namespace rwtbxelg
