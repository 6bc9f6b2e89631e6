/*
 * Supplies the table list for a test data folder and manages the two table handles a form works
 * with. OpenFormTables fills both members, and the destructor runs CloseFormTables so they are
 * closed before the base class is destroyed.
 */
#include "attachments/medical/tests/med_test_database.h"

namespace attachments::medical::testing {

namespace {

std::vector<std::string> MedTables(std::initializer_list<const char*> moreTables) {
  std::vector<std::string> tables = {"Institutional Medical Attachments", "Institutional Medical Attachment Lines",
                                     "System Counters"};
  tables.insert(tables.end(), moreTables.begin(), moreTables.end());
  return tables;
}

}  // namespace

MedTestDatabase::MedTestDatabase(const std::string& dataDir, bool create, std::initializer_list<const char*> moreTables)
    : AttachmentTestDatabase(dataDir, create, "cbeMedTests", MedTables(moreTables)) {}

MedTestDatabase::~MedTestDatabase() { CloseFormTables(); }

void MedTestDatabase::OpenFormTables() {
  header = OpenTable("BCMEDAT");
  header->SetTag("M_MEDNUM");
  lines = OpenTable("Bcmedatl");
}

void MedTestDatabase::CloseFormTables() {
  for (auto* t : {&header, &lines})
    if (*t) {
      // A test may already have closed the table; the reset then makes a repeated call do nothing.
      if ((*t)->IsOpen()) (*t)->Close();
      t->reset();
    }
}

}  // namespace attachments::medical::testing
