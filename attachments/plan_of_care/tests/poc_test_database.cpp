#include "attachments/plan_of_care/tests/poc_test_database.h"

namespace attachments::plan_of_care::testing {

PocTestDatabase::PocTestDatabase(const std::string& dataDir, bool create)
    : AttachmentTestDatabase(dataDir, create, "cbePocTests",
                             {"Institutional Plans of Care", "Institutional Plan of Care Frequencies",
                              "Institutional Plan of Care Narratives", "Home Health Treatment Codes",
                              "System Counters"}) {}

PocTestDatabase::~PocTestDatabase() { CloseFormTables(); }

void PocTestDatabase::OpenFormTables() {
  header = OpenTable("BCPOC");
  header->SetTag("T_POCNUM");
  freqDur = OpenTable("Bcpocfrq");
  narrative = OpenTable("Bcpocnar");
}

void PocTestDatabase::CloseFormTables() {
  for (auto* t : {&header, &freqDur, &narrative})
    if (*t) {
      if ((*t)->IsOpen()) (*t)->Close();
      t->reset();
    }
}

}  // namespace attachments::plan_of_care::testing
