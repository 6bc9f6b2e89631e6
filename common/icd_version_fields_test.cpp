/*
 * Runs a table of field names through the lookup and compares companion field, position and
 * malformed flag, including names that must find nothing.
 */
#include "common/icd_version_fields.h"

#include <gtest/gtest.h>

namespace {

// C_ODIAGX and C_ECODEX both fall back to position 1, but only the first counts as malformed.
// C_PDIAG1 finds nothing, as that row needs the whole name.
TEST(IcdVersionFields, EachCodeFieldFindsItsCompanionAndPosition) {
  struct Case {
    const char* field;
    const char* version;  // nullptr: no version character
    int position;
    bool malformed;
  } cases[] = {
      {"C_PDIAG", "C_PDIAGVS", 1, false},      {"C_ODIAG1", "C_ODIAGVS", 1, false},
      {"C_ODIAG24", "C_ODIAGVS", 24, false},   {"C_PPROCCD", "C_PPROCVS", 1, false},
      {"C_OPROCCD9", "C_OPROCCVS", 9, false},  {"C_OPROCC10", "C_OPROCCVS", 10, false},
      {"C_OPROCC24", "C_OPROCCVS", 24, false}, {"C_ADIAG", "C_ADIAGVS", 1, false},
      {"C_RSNVST3", "C_RSNVSTVS", 3, false},   {"C_ECODE", "C_ECODEVS", 1, false},
      {"C_ECODE12", "C_ECODEVS", 12, false},   {"C_ECODEX", "C_ECODEVS", 1, false},
      {"C_ODIAGX", "C_ODIAGVS", 1, true},      {"C_DIAG4", "C_DIAGVS", 4, false},
      {"C_PDIAGVS", nullptr, 0, false},        {"C_DRG", nullptr, 0, false},
      {"C_PDIAG1", nullptr, 0, false},         {"", nullptr, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    const auto place = common::FindIcdVersionPlace(k.field);
    ASSERT_EQ(place.has_value(), k.version != nullptr);
    // Cases without a place end here, so their position of 0 is never compared.
    if (!place) continue;
    EXPECT_EQ(place->versionField, k.version);
    EXPECT_EQ(place->position, k.position);
    EXPECT_EQ(place->malformedNumber, k.malformed);
  }
}

}  // namespace
