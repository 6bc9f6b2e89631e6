// A scratch installation with a SEC table of its own on an engine and a
// database made for the test.
#pragma once

#include <memory>
#include <string>

#include "core/test_support.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"

namespace shell::testing {

// The SEC definition of the structure dictionary (the installed one when it
// has the table, else this module's own with SEC_PASS `passWidth` wide).
std::string SecStructure(int passWidth);

class SecurityFixture : public core::test_support::Installation {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds SEC (empty) in the data folder.
  void CreateSec(int passWidth = 80);
  // Appends a row exactly as given (stored forms included).
  void AddRow(const std::string& storedUser, const std::string& storedPass, const std::string& flag,
              int flags0, int flags1, const std::string& email = "", const std::string& name = "");
  std::unique_ptr<dbaccess::TCBTable> SecTable();
  std::string SecFile() const { return data + "ISEC.DBF"; }

  const std::string dbName = "cdbSecTest";
  std::unique_ptr<dbaccess::TCBEngine> engine;
  std::unique_ptr<dbaccess::TCBDataBase> db;
  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> uiScope;
};

}  // namespace shell::testing
