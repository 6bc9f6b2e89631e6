#include "edits/document_handles.h"

#include <map>
#include <string>

#include "common/text_util.h"

namespace edits {
namespace {

std::map<std::string, DATA4, std::less<>>& registry() {
  static std::map<std::string, DATA4, std::less<>> handles;
  return handles;
}

std::string Upper(std::string_view alias) {
  std::string key(alias);
  for (char& ch : key) ch = common::upperAscii(ch);
  return key;
}

}  // namespace

void PublishDocumentTable(std::string_view alias, DATA4 handle) {
  if (handle == 0) {
    WithdrawDocumentTable(alias);
    return;
  }
  registry()[Upper(alias)] = handle;
}

void WithdrawDocumentTable(std::string_view alias) {
  auto& handles = registry();
  if (auto it = handles.find(Upper(alias)); it != handles.end()) handles.erase(it);
}

DATA4 DocumentTableHandle(std::string_view alias) {
  const auto& handles = registry();
  if (auto it = handles.find(alias); it != handles.end()) return it->second;
  if (auto it = handles.find(Upper(alias)); it != handles.end()) return it->second;
  return 0;
}

void WithdrawAllDocumentTables() { registry().clear(); }

}  // namespace edits
