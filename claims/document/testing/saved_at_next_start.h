// Test support of both claim forms: what the next start finds of a claim
// whose program was killed just after Save returned, in the data folder of
// that program (a fresh run of the case, which told its folder).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "claims/document/testing/stored_where.h"
#include "core/core_state.h"
#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/testing/killed_edit.h"
#include "platform/engine/include/engine4.h"

namespace claims::document::testing_support {

// Rolls back what the program left, as the next start does, then checks
// that the header's field holds what was saved and that neither the backup
// copy (the claim's negative number) nor a journal is left.
inline ::testing::AssertionResult SavedAtTheNextStart(CODE4 handle, const std::string& itsData, const char* header,
                                                      long claim, const char* field, const std::string& saved) {
  core::recordsets::RollBackInterruptedEdits({handle, itsData, "DEMO", &core::core()});
  const std::string stored = StoredWhere(handle, itsData, header, "CLAIM", claim, field);
  if (stored != saved) return ::testing::AssertionFailure() << field << " holds \"" << stored << "\"";
  if (!core::recordsets::testing_support::NothingAt(itsData, header, -claim))
    return ::testing::AssertionFailure() << "the backup copy is left";
  if (!core::recordsets::testing_support::JournalsIn(itsData).empty())
    return ::testing::AssertionFailure() << "a journal is left";
  return ::testing::AssertionSuccess();
}

}  // namespace claims::document::testing_support
