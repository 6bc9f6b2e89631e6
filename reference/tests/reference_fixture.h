// Test fixture of the reference lookups: the main database of the core
// fixture with the reference tables built from the installed dictionary,
// rows added by field text (numeric, date and logical fields take the value), and the
// line-of-business lists the lookups check against.
#pragma once

#include <string>

#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_values.h"

namespace reference::testing {

class ReferenceDatabase : public core::testing::MainDatabase {
 protected:
  void AddTypedRow(const char* alias, const core::testing::FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      const char type = t.FieldType(field);
      if (type == 'N') {
        t.ReplaceFloat(field, std::stod(value));
      } else if (type == 'D') {
        t.ReplaceDate(field, dbaccess::DateFromYYYYMMDD(value));
      } else if (type == 'L') {
        t.ReplaceBoolean(field, !value.empty() && dbaccess::IsTrueChar(value[0]));
      } else {
        t.ReplaceString(field, value);
      }
    }
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  // Institutional MCA, BCA, COM; professional MCB, BSA, COM (and GAP).
  void WriteLobLists() {
    WriteLobFile("bclob.ctl", {"MCA", "BCA", "COM"});
    WriteLobFile("bslob.ctl", {"MCB", "BSA", "COM"});
    common::ResetLobInfoCaches();
  }
};

}  // namespace reference::testing
