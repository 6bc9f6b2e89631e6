// Institutional claim tables built from the structure dictionary, a claim
// document over them, and writers of small fixture claims.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "claims/institutional/document/institutional_document.h"
#include "core/sharedtables/main_database_fixture.h"

namespace claims::institutional::document::testing_support {

class DocumentTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Appends a row; numbers and dates ("YYYYMMDD") by the field's type.
  long addRow(const char* alias, const core::testing::FieldValues& values);
  // Header of claim n, positioned and locked on the document's header.
  long addClaim(long n, const core::testing::FieldValues& more = {});
  // Opens the header and child tables, positions the header on claim n.
  void openDocument(long n);
  bool load() { return doc->LoadClaim(); }

  // Whether another workstation is refused the row's lock.
  bool lockedElsewhere(const char* alias, long recNo);
  // Fields of a row read by another handle, trimmed.
  std::string stored(const char* alias, long recNo, const char* field);
  bool deletedElsewhere(const char* alias, long recNo);
  bool said(const std::string& start) const;
  // Every file of the data folder, name to bytes, after the document's
  // tables were written out.
  std::map<std::string, std::string> snapshot();
  int saidCount(const std::string& start) const;

  dbaccess::TCBTable headerTable;
  std::unique_ptr<InstitutionalDocument> doc;
  CODE4 other = 0;
};

}  // namespace claims::institutional::document::testing_support
