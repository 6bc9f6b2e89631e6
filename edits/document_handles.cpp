/*
 * Keeps one process-wide map from upper-case table alias to the handle a form has published and a
 * read-only clone of it. The publish and withdraw functions maintain the entries and close clones
 * that no longer belong to them. The clone is opened only when a reader first asks for it, and an
 * unknown alias is answered with 0.
 */
#include "edits/document_handles.h"

#include <map>
#include <string>

#include "common/text_util.h"
#include "edits/edit_session.h"

namespace edits {
namespace {

struct Published {
  DATA4 handle = 0;
  DATA4 clone = 0;  // the session's reading copy, kept while published
};

std::map<std::string, Published, std::less<>>& registry() {
  static std::map<std::string, Published, std::less<>> handles;
  return handles;
}

void CloseClone(Published& p) {
  if (p.clone != 0) d4close(p.clone);
  p.clone = 0;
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
  Published& p = registry()[Upper(alias)];
  // Publishing the same handle again keeps its clone; a different handle closes it, because it was
  // opened from the old one.
  if (p.handle != handle) CloseClone(p);
  p.handle = handle;
}

void WithdrawDocumentTable(std::string_view alias) {
  auto& handles = registry();
  if (auto it = handles.find(Upper(alias)); it != handles.end()) {
    CloseClone(it->second);
    handles.erase(it);
  }
}

DATA4 DocumentTableHandle(std::string_view alias) {
  const auto& handles = registry();
  // Keys are stored in upper case, so "bclines" is found only by the second lookup.
  if (auto it = handles.find(alias); it != handles.end()) return it->second.handle;
  if (auto it = handles.find(Upper(alias)); it != handles.end()) return it->second.handle;
  return 0;
}

DATA4 DocumentTableReadingClone(std::string_view alias) {
  auto& handles = registry();
  auto it = handles.find(alias);
  if (it == handles.end()) it = handles.find(Upper(alias));
  if (it == handles.end()) return 0;
  Published& p = it->second;
  if (p.clone == 0) {
    p.clone = OpenReadOnlyClone(p.handle);
    EnsureTableTop(p.clone);
  } else {
    // Pending changes of the form's handle are written first, so that the refreshed clone can read
    // them.
    if (d4changed(p.handle, -1) > 0) d4flush(p.handle);
    d4refresh(p.clone);
  }
  return p.clone;
}

void WithdrawAllDocumentTables() {
  for (auto& [alias, p] : registry()) CloseClone(p);
  registry().clear();
}

}  // namespace edits
