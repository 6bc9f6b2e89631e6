// The plan of care tests' data folder: the plan of care, treatment code and
// counter tables, and the three tables an entry form holds open.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "attachments/testing/attachment_test_database.h"

namespace attachments::plan_of_care::testing {

class PocTestDatabase : public attachments::testing::AttachmentTestDatabase {
 public:
  PocTestDatabase(const std::string& dataDir, bool create, std::initializer_list<const char*> moreTables = {});
  ~PocTestDatabase();

  // The form's tables: the header on tag T_POCNUM, the two line tables.
  void OpenFormTables();
  void CloseFormTables();

  std::unique_ptr<dbaccess::TCBTable> header, freqDur, narrative;
};

}  // namespace attachments::plan_of_care::testing
