// A table of whole prepare runs over one library's site: each case on a
// fresh site, checked by the file's record sequence and the process rows'
// fields.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "libs/prepcore/testing/prepare_site.h"

namespace prepcore::testing {

struct FieldCheck {
  std::string pcn;
  const char* field;
  std::string value;
};

template <class Site, class Submit, class Row>
struct RunCase {
  const char* name;
  std::string options;  // the option file's lines
  std::vector<Submit> submits;
  std::vector<Row> rows;
  std::string sequence;
  std::vector<FieldCheck> checks;
  std::function<void(Site&)> arrange;
};

// The option file first, so that a case's arrange may replace it.
template <class Site, class Case>
void RunCases(Site& site, std::span<const Case> cases, const std::string& optionFile) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.Fresh();
    writeFile(site.data() + optionFile, "[PREPARE]\r\n" + c.options);
    if (c.arrange) c.arrange(site);
    for (const auto& s : c.submits) site.addSubmit(s);
    site.makeProcessRows(c.rows);
    ASSERT_EQ(site.prepare(), 0) << site.message_(98);
    EXPECT_EQ(site.recordSequence(), c.sequence);
    for (const FieldCheck& check : c.checks)
      EXPECT_EQ(site.rowField(check.pcn, check.field), check.value) << check.pcn << " " << check.field;
  }
}

}  // namespace prepcore::testing
