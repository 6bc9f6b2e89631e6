// A data folder of its own per test, with an engine, a database on that
// folder and tables built from a small structure dictionary.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"

namespace dbaccess::testing {

// The test tables. KEYED carries tags and is built only when the engine
// has them.
extern const char* const kFixtureStru;

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteFile(const std::string& name, const std::string& text);
    // Builds the tables of these descriptions from the fixture dictionary.
    void CreateTables(std::initializer_list<const char*> descriptions);
    // A table on the test database, not yet open.
    std::unique_ptr<TCBTable> MakeTable(const std::string& alias);
    // Appends one CLAIMS row (open, shared table): CLAIM and NAME.
    void AddClaim(TCBTable& t, int claim, const std::string& name);

    std::string dir;  // ends in '/'
    std::unique_ptr<TCBEngine> engine;
    std::unique_ptr<TCBDataBase> db;
    platform::RecordingInteraction ui;
    std::unique_ptr<platform::ScopedInteraction> uiScope;
};

}  // namespace dbaccess::testing
