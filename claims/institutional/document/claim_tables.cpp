#include "claims/institutional/document/claim_tables.h"

#include <algorithm>
#include <string>

#include "claims/institutional/document/claim_document.h"
#include "core/sharedtables/shared_tables.h"
#include "edits/document_handles.h"

namespace claims::institutional::document {

namespace {
bool Published(std::string_view alias) {
  const auto& a = edits::kSharedClaimTableAliases;
  return std::find(a.begin(), a.end(), alias) != a.end();
}
}  // namespace

std::array<dbaccess::TCBTable*, 8> ClaimTables::All() {
  return {&codes, &payers, &lines, &cob, &lineCob, &recurring, &names, &refIds};
}

void ClaimTables::Open() {
  const auto tables = All();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    dbaccess::TCBTable& t = *tables[i];
    if (t.IsOpen()) continue;
    const std::string alias(kFormChildTables[i].table);
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    if (Published(alias)) edits::PublishDocumentTable(alias, t.DataHandle());
  }
}

void ClaimTables::Close(bool keepOpen) {
  const auto tables = All();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    dbaccess::TCBTable& t = *tables[i];
    if (!t.IsOpen()) continue;
    if (keepOpen) {
      t.Flush();
      t.Unlock();
      continue;
    }
    if (Published(kFormChildTables[i].table)) edits::WithdrawDocumentTable(kFormChildTables[i].table);
    t.Close();
  }
}

}  // namespace claims::institutional::document
