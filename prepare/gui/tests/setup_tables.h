// Test support of the set-up's tables: a provider row with its numeric record
// sequence, and a table emptied between the cases of a table of cases.
#pragma once

#include <gtest/gtest.h>

#include "core/sharedtables/main_database_fixture.h"

namespace prepare::gui::testing {

inline void AddProvider(const char* table, int recSeq, const core::testing::FieldValues& values) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(table);
  t.Open();
  t.AppendStart();
  t.ReplaceInteger("P_RECSEQ", recSeq);
  for (const auto& [field, value] : values) t.ReplaceString(field, value);
  ASSERT_TRUE(t.AppendEnd());
  t.Close();
}

inline void EmptyTable(const char* alias) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(alias);
  t.Exclusive = dbaccess::TExclusive::exTrue;
  t.Open();
  if (t.RecCount() > 0) t.Zap(1, t.RecCount());
  t.Close();
}

}  // namespace prepare::gui::testing
