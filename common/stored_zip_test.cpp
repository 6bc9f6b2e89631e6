/*
 * Runs both zip functions over tables of stored texts and expected results, with the stored text
 * added to each failure message to tell which row broke.
 */
#include "common/stored_zip.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(StoredZip, RowsSavedWithTheMaskHyphenGiveTheirDigits) {
  const struct {
    const char *stored, *sent;
  } cases[] = {{"12345-", "12345"},     {"     -", ""},          {"12345-6789", "123456789"},
               {"12345-678", "12345678"}, {"123456789", "123456789"}, {"", ""},
               {"  78701 ", "78701"},   {"K1A 0B6", "K1A 0B6"},  {" SW1A-1AA ", "SW1A-1AA"}};
  for (const auto& c : cases) EXPECT_EQ(StoredZipValue(c.stored), c.sent) << c.stored;
}

TEST(StoredZip, PrintedAsTheFormShowsIt) {
  // Only nine digits take the ZIP+4 hyphen, so the eight of "12345678" stay together, while
  // "78701-" drops its hyphen.
  const struct {
    const char *stored, *shown;
  } cases[] = {{"787011234", "78701-1234"}, {"78701-1234", "78701-1234"}, {"78701-", "78701"},
               {"     -", ""},              {"12345678", "12345678"},     {"K1A 0B6", "K1A 0B6"}};
  for (const auto& c : cases) EXPECT_EQ(ShownZipValue(c.stored), c.shown) << c.stored;
}

}  // namespace
}  // namespace common
