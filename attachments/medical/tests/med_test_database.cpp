#include "attachments/medical/tests/med_test_database.h"

namespace attachments::medical::testing {

MedTestDatabase::MedTestDatabase(const std::string& dataDir, bool create)
    : AttachmentTestDatabase(dataDir, create, "cbeMedTests",
                             {"Institutional Medical Attachments", "Institutional Medical Attachment Lines",
                              "System Counters"}) {}

MedTestDatabase::~MedTestDatabase() { CloseFormTables(); }

void MedTestDatabase::OpenFormTables() {
  header = OpenTable("BCMEDAT");
  header->SetTag("M_MEDNUM");
  lines = OpenTable("Bcmedatl");
}

void MedTestDatabase::CloseFormTables() {
  for (auto* t : {&header, &lines})
    if (*t) {
      if ((*t)->IsOpen()) (*t)->Close();
      t->reset();
    }
}

}  // namespace attachments::medical::testing
