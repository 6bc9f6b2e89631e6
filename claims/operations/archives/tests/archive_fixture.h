// The claim archive tests' installation: server, install and data folders,
// the current claim tables of both kinds built from the installed structure
// dictionary, the main database and its engine, and a recording
// interaction.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "claims/operations/archives/arcutil.h"
#include "core/test_support.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "platform/interaction/recording_interaction.h"

namespace claims::operations::archives::testing {

class ArchiveTest : public core::test_support::Installation {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  ArchiveServices services() { return ArchiveServices{*c, ui, engine.Handle()}; }
  CODE4 code() const { return engine.Handle(); }

  // A claim with its header at location and status and one row in every
  // child table, in the tables of folder dir (the data folder by default).
  void addClaim(bool institutional, long number, const char* location, std::string dir = {});
  // The live rows with key number in table of dir (read in a session of
  // their own, as another workstation sees them).
  long rowsOf(const std::string& dir, const char* table, const char* keyField, long number);
  // Deleted rows still in the file.
  long deletedRows(const std::string& dir, const char* table);
  // Names of the plain files of folder, sorted.
  static std::vector<std::string> filesIn(const std::string& folder);
  void removeCurrentTable(const char* name);

  dbaccess::TCBEngine engine{"cbeArchiveTests"};
  dbaccess::TCBDataBase db{"cdbOrb"};
  CODE4 reader = 0;
  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> uiScope;
};

}  // namespace claims::operations::archives::testing
