// A fresh data folder per test with the attachment tables, the form's two
// tables open, a core whose folders point there, and a document whose
// program services record their messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "attachments/medical/med_document.h"
#include "attachments/medical/tests/med_test_database.h"
#include "attachments/testing/document_fixture.h"

namespace attachments::medical::testing {

class MedFixture : public attachments::testing::DocumentFixture<MedTestDatabase, MedDocumentServices> {
 protected:
  MedFixture() : DocumentFixture("med", "BCMEDAT", "MED_ALL") {}

  MedDocumentTables tables() { return {db->header.get(), db->lines.get()}; }
  std::unique_ptr<MedicalAttachmentDocument> newDocument(MedDocumentServices s) {
    return std::make_unique<MedicalAttachmentDocument>(core, tables(), std::move(s));
  }
  std::unique_ptr<MedicalAttachmentDocument> newDocument() { return newDocument(services()); }

  // "LT1", "MD2" ... of the document's rows in table order.
  std::vector<std::string> lineKeys(long number) {
    const auto types = db->Column("BCMEDATL", "ML_MEDNUM", number, "ML_TYPE");
    const auto lines = db->Column("BCMEDATL", "ML_MEDNUM", number, "ML_LINE");
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < types.size(); ++i) keys.push_back(types[i] + lines[i]);
    return keys;
  }
  // An ESRD attachment on disk with lab rows at these lines (HCPCS "Ln")
  // and medication rows (NDC "Nn").
  long storedEsrd(long number, const std::vector<int>& labLines, const std::vector<int>& medLines = {}) {
    db->AddRow("BCMEDAT", {{"M_MEDNUM", std::to_string(number)}, {"M_TYPE", "ESR"}, {"M_PCNSEQ", "00001"},
                           {"M_PCN", "P" + std::to_string(number)}, {"M_STATUS", "CLN"}});
    for (int line : labLines)
      db->AddRow("BCMEDATL", {{"ML_MEDNUM", std::to_string(number)}, {"ML_TYPE", "LT"},
                              {"ML_LINE", std::to_string(line)}, {"ML_HCPCS", "L" + std::to_string(line)}});
    for (int line : medLines)
      db->AddRow("BCMEDATL", {{"ML_MEDNUM", std::to_string(number)}, {"ML_TYPE", "MD"},
                              {"ML_LINE", std::to_string(line)}, {"ML_NDC", "N" + std::to_string(line)}});
    return number;
  }
  void unlockAll() {
    db->header->Unlock();
    db->lines->Unlock();
  }
};

}  // namespace attachments::medical::testing
