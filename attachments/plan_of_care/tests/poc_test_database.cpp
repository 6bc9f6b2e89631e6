/*
 * Prepares the tables the plan of care tests run on: the base class gets the fixed table names
 * plus the caller's, and the destructor closes the form tables before the base class is torn down.
 */
#include "attachments/plan_of_care/tests/poc_test_database.h"

namespace attachments::plan_of_care::testing {

namespace {

std::vector<std::string> PocTables(std::initializer_list<const char*> moreTables) {
  std::vector<std::string> tables = {"Institutional Plans of Care", "Institutional Plan of Care Frequencies",
                                     "Institutional Plan of Care Narratives", "Home Health Treatment Codes",
                                     "System Counters"};
  tables.insert(tables.end(), moreTables.begin(), moreTables.end());
  return tables;
}

}  // namespace

PocTestDatabase::PocTestDatabase(const std::string& dataDir, bool create, std::initializer_list<const char*> moreTables)
    : AttachmentTestDatabase(dataDir, create, "cbePocTests", PocTables(moreTables)) {}

PocTestDatabase::~PocTestDatabase() { CloseFormTables(); }

void PocTestDatabase::OpenFormTables() {
  header = OpenTable("BCPOC");
  header->SetTag("T_POCNUM");
  freqDur = OpenTable("Bcpocfrq");
  narrative = OpenTable("Bcpocnar");
}

// Can be called twice or without OpenFormTables, because null pointers are skipped and each one is
// reset once its table is closed.
void PocTestDatabase::CloseFormTables() {
  for (auto* t : {&header, &freqDur, &narrative})
    if (*t) {
      if ((*t)->IsOpen()) (*t)->Close();
      t->reset();
    }
}

}  // namespace attachments::plan_of_care::testing
