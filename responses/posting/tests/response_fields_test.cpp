// The import line's fields and conversions, and the one table of positions.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/delphi/date_time.h"
#include "platform/testing/test_paths.h"
#include "responses/posting/response_fields.h"

namespace responses {
namespace {

using platform::delphi::EncodeDate;

TEST(ClaimStatusResponseFields, Conversions) {
  EXPECT_EQ(ResponseDateToDateTime("20240501"), EncodeDate(2024, 5, 1));
  // In order: empty, all zeros, one character short, one too many, 31 February, and a letter O in
  // place of a zero.
  for (const char* bad : {"", "00000000", "2024051", "202405011", "20240231", "2024O501"})
    EXPECT_EQ(ResponseDateToDateTime(bad), 0) << bad;
  EXPECT_EQ(ResponseTextToFloat("150.25"), 150.25);
  EXPECT_EQ(ResponseTextToFloat(" -3 "), -3);
  EXPECT_EQ(ResponseTextToFloat("12x"), 0);
  EXPECT_EQ(ResponseTextToFloat(""), 0);
  // The third range has a second date of seven characters, so only the first date is shown.
  const std::pair<const char*, const char*> ranges[] = {
      {"20240501-20240503", "05/01/2024-05/03/2024"},
      {"20240501", "05/01/2024"},
      {"20240501-2024053", "05/01/2024"},
      {"2024051", ""},
      {"", ""},
  };
  for (const auto& [text, shown] : ranges) EXPECT_EQ(FormatResponseDateRange(text), shown) << text;
}

TEST(ClaimStatusResponseFields, TakeAndSkipFields) {
  std::string line = "a| b |c", field;
  TakeResponseField(line, field);
  EXPECT_EQ(field, "a");
  EXPECT_EQ(line, "b |c");
  TakeResponseField(line, field);
  // The leading blank went when the rest was trimmed by the call before; the trailing one stays in
  // the field.
  EXPECT_EQ(field, "b ");
  TakeResponseField(line, field);
  EXPECT_EQ(field, "c");
  EXPECT_EQ(line, "");
  std::string rest;
  SkipResponseFields("1|2|3|4", 2, rest);
  EXPECT_EQ(rest, "3|4");
}

TEST(ClaimStatusResponseFields, LinesFillEveryPositionAndShortLinesLeaveTheRestEmpty) {
  std::string line;
  // Each position holds its own number, so a field stored one place off shows at once, also at the
  // change from 58 to 59.
  for (int n = 1; n <= kResponseFieldCount; ++n) line += (n > 1 ? "|" : "") + std::to_string(n);
  TAnsi277ResponseInfo r;
  ParseResponseLine(line, r);
  for (int n = 1; n <= kResponseFieldCount; ++n) EXPECT_EQ(r.Field(n), std::to_string(n));
  // Reads into the same r, so the 202 texts of the first line must be gone.
  ParseResponseLine("20240604|0800|301", r);
  EXPECT_EQ(r.Field(3), "301");
  EXPECT_EQ(r.Field(4), "");
  EXPECT_EQ(r.Field(202), "");
  EXPECT_TRUE(r.Postable);
  EXPECT_TRUE(r.Unique);
}

// Every posting field of the table is a field of the posting table and
// every history field one of the history table, of the type the table says.
TEST(ClaimStatusResponseFields, TheTableMatchesTheStructureDictionary) {
  std::ifstream in(kestr::testing::kInstallStru);
  std::stringstream text;
  text << in.rdbuf();
  // Collects the fields of one table, from its DEFINEFILE line up to the next one, as name and
  // type letter.
  const auto fieldsOf = [&](const std::string& table) {
    std::map<std::string, char> fields;
    const std::string all = text.str();
    std::size_t at = all.find("DEFINEFILE('" + table + "')");
    EXPECT_NE(at, std::string::npos) << table;
    std::istringstream lines(all.substr(at));
    std::string l;
    // Passes over the table's own DEFINEFILE line, which would otherwise end the loop at once.
    std::getline(lines, l);
    while (std::getline(lines, l) && l.rfind("DEFINEFILE", 0) != 0) {
      if (l.rfind("DEFINEFIELD('", 0) != 0) continue;
      // "DEFINEFIELD('" is 13 characters long, so the name starts at 13 and ends at the next
      // quote. The type letter is three further on, after the quote, the comma and the opening
      // quote.
      const std::size_t end = l.find('\'', 13);
      fields[l.substr(13, end - 13)] = l[end + 3];
    }
    return fields;
  };
  const auto posting = fieldsOf("BCA277PR"), history = fieldsOf("BCRSPNS");
  EXPECT_EQ(fieldsOf("BSA277PR"), posting);
  std::set<int> positions;
  for (const ResponseFieldSpec& f : ResponseFieldTable()) {
    EXPECT_TRUE(positions.insert(f.position).second) << f.position;
    ASSERT_TRUE(posting.count(f.postingField)) << f.postingField;
    // The enum's values are the dictionary's type letters, so they compare directly.
    EXPECT_EQ(posting.at(f.postingField), static_cast<char>(f.type)) << f.postingField;
    if (f.historyField.empty()) continue;
    ASSERT_TRUE(history.count(f.historyField)) << f.historyField;
    EXPECT_EQ(history.at(f.historyField), static_cast<char>(f.type)) << f.historyField;
  }
  // Positions 1-7, then 21 and 27, 34, 35-41 and 43-202: 177 in all.
  EXPECT_EQ(positions.size(), 7u + 2u + 1u + 7u + 160u);
  EXPECT_EQ(*positions.rbegin(), kResponseFieldCount);
  // Checks the two-digit names at both ends of the further sets, 04 and 30.
  EXPECT_TRUE(posting.count("R_CATGR04") && posting.count("R_ENTIT30") && history.count("CR_ENTIT30"));
}

}  // namespace
}  // namespace responses
