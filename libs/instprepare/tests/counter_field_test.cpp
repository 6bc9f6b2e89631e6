// A counter written in place reads as CounterDigits's text at the width.
#include <gtest/gtest.h>

#include <string>

#include "libs/instprepare/counter_field.h"

namespace instprepare {
namespace {

TEST(CounterField, ReadsAsTheCounterDigitsText) {
  // The cases take counts longer than the width (1000 at 3), negative counts, widths of zero and
  // below, and 21 beside 20.
  const struct {
    long long count;
    int width;
  } cases[] = {{0, 3}, {7, 3}, {999, 3}, {1000, 3}, {123456, 2}, {42, 1}, {-5, 3}, {-1234, 3},
               {5, 0}, {5, -1}, {987654321, 20}, {42, 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " at " + std::to_string(c.width));
    prepcore::FlatRecord r("X");
    WriteCounter(r, c.count, c.width);
    // The closing bar makes the width visible: a counter one character short or long would shift
    // it, and the views would differ.
    r.Text("|", 1);
    prepcore::FlatRecord expected("X");
    expected.Text(CounterDigits(c.count, c.width), c.width).Text("|", 1);
    EXPECT_EQ(r.View(), expected.View());
  }
}

}  // namespace
}  // namespace instprepare
