// What the save tests of both claim kinds share: the reference tables the
// edit language reads during a save (built empty from the structure
// dictionary), rules added to the edit rule table, and the process's edit
// engine state set up and put back.
#pragma once

#include <string>

#include "claims/save/tests/edit_reference_tables.h"
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "edits/validation_list.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/ncci_state.h"

namespace claims::save::testing_support {

// An entry of the list with this linked name and message, with its rows.
struct WantedEntry {
  std::string linked, message;
  int a = 0, b = 0, c = 0;
};
inline void ExpectEntries(const edits::TEditValidationList& list, std::initializer_list<WantedEntry> wanted) {
  for (const WantedEntry& w : wanted) {
    SCOPED_TRACE(w.linked);
    bool found = false;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].LinkedName == w.linked && list[i].Messages == w.message) {
        found = true;
        EXPECT_EQ(list[i].RowKeyA, w.a);
        EXPECT_EQ(list[i].RowKeyB, w.b);
        EXPECT_EQ(list[i].RowKeyC, w.c);
      }
    EXPECT_TRUE(found);
  }
}

// The process's folders and settings those of the test's core, the engine fresh.
inline void BeginEditEnvironment(core::Core& c) {
  core::core().folders = c.folders;
  core::core().settings = core::Settings();
  c.settings = core::Settings();
  edits::ResetEditEngine();
  edits::ResetNcciLoaderState();
}

inline void EndEditEnvironment(bool engineOpen) {
  if (engineOpen) edits::CloseEditEngine();
  edits::ResetEditEngine();
  core::core().settings = core::Settings();
  core::core().folders = core::Folders();
}

}  // namespace claims::save::testing_support
