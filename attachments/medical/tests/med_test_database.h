// The medical attachment tests' data folder: the attachment and counter
// tables, and the two tables an entry form holds open.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "attachments/testing/attachment_test_database.h"

namespace attachments::medical::testing {

class MedTestDatabase : public attachments::testing::AttachmentTestDatabase {
 public:
  // moreTables: further tables by their dictionary descriptions.
  MedTestDatabase(const std::string& dataDir, bool create, std::initializer_list<const char*> moreTables = {});
  ~MedTestDatabase();

  // The shared header handle on tag M_MEDNUM and MedAttLinesTable.
  void OpenFormTables();
  void CloseFormTables();

  std::unique_ptr<dbaccess::TCBTable> header, lines;
};

}  // namespace attachments::medical::testing
