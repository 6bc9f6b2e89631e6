/*
 * Turns lookup rows into menus for the edits of a form, and builds the captions of the
 * line-of-business menu. AssignLookupMenus gathers rows into one menu at a time and passes it to
 * attach, which fills a slot in a result vector that runs parallel to the edits. Site rows are
 * handled before shared rows, and the filled slots are what gives the site's values precedence.
 * The lookup tables are not opened here: rows arrive as spans, and redirects are resolved through
 * the callback.
 */
#include "core/forms/lookup_lists.h"

#include <algorithm>
#include <unordered_set>

namespace core::forms {

namespace {

// Folds a to z alone, so bytes above ASCII are compared as they stand, whatever the locale.
std::string upper(const std::string& s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool sameName(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// Gives the menu to the first free edit of its field; false when none is free.
bool attach(std::span<const LookupEdit> edits, std::vector<std::optional<LookupMenu>>& result,
            LookupMenu menu) {
  // A redirect without values, or without a callback, leaves an empty menu; it must not use up a
  // free edit.
  if (menu.items.empty()) return false;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    // A filled result slot counts as taken, so a second menu for the same field moves on to the
    // next edit bound to it.
    if (edits[i].hasOwnMenu || result[i] || !sameName(edits[i].linkedField, menu.field)) continue;
    result[i] = std::move(menu);
    return true;
  }
  return false;
}

// "%-3s - %s"
std::string lobCaption(const common::TSystemLOBInfo& lob) {
  std::string caption = lob.Code;
  // Code "A" with name "Basic" gives "A   - Basic"; a code longer than three characters is kept
  // whole.
  if (caption.size() < 3) caption.append(3 - caption.size(), ' ');
  return caption + " - " + lob.Name;
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The unsigned cast sorts bytes above 127 after ASCII, where a signed char would put them
    // first.
    auto up = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
    return up(x) < up(y);
  });
}

}  // namespace

std::string LookupRedirectKey(const std::string& form, const std::string& field) {
  std::string key = upper(form);
  // Blanks up to 25 make the field part start at offset 25: "frmClaim" has 8 characters and gets
  // 17 blanks.
  if (key.size() < 25) key.append(25 - key.size(), ' ');
  std::string f = upper(field);
  if (f.size() < 15) f.append(15 - f.size(), ' ');
  return key + f;
}

std::vector<std::optional<LookupMenu>> AssignLookupMenus(std::span<const LookupEdit> edits,
                                                         std::span<const LookupRow> siteRows,
                                                         std::span<const LookupRow> sharedRows,
                                                         const LookupRedirect& redirect) {
  std::vector<std::optional<LookupMenu>> result(edits.size());
  // Runs of consecutive rows of one field make one menu each.
  for (std::size_t i = 0; i < siteRows.size();) {
    LookupMenu menu{siteRows[i].field, {}};
    while (i < siteRows.size() && sameName(siteRows[i].field, menu.field)) menu.items.push_back(siteRows[i++].data);
    attach(edits, result, std::move(menu));
  }
  for (std::size_t i = 0; i < sharedRows.size();) {
    const LookupRow& row = sharedRows[i];
    LookupMenu menu{row.field, {}};
    if (!row.redirectForm.empty()) {
      if (redirect) menu.items = redirect(row.redirectForm, row.redirectField);
      // A redirect row is a menu of its own and ends a run, so plain rows of the same field after
      // it start another menu.
      ++i;
    } else {
      while (i < sharedRows.size() && sharedRows[i].redirectForm.empty() && sameName(sharedRows[i].field, menu.field)) {
        menu.items.push_back(sharedRows[i++].data);
      }
    }
    attach(edits, result, std::move(menu));
  }
  return result;
}

std::vector<std::string> LobMenuCaptions(const common::TSystemLOBInfoList* institutional,
                                         const common::TSystemLOBInfoList* professional) {
  std::vector<std::string> captions;
  if (institutional && professional) {
    std::unordered_set<std::string> instCodes;
    for (const auto& lob : *institutional) instCodes.insert(upper(lob.Code));
    for (const auto& lob : *professional) {
      if (!instCodes.count(upper(lob.Code))) captions.push_back(lobCaption(lob));
    }
    for (const auto& lob : *institutional) captions.push_back(lobCaption(lob));
    std::stable_sort(captions.begin(), captions.end(), lessIgnoringCase);
    return captions;
  }
  // A single list keeps its own order, unsorted; with neither list the result is empty.
  const auto* list = institutional ? institutional : professional;
  if (list) {
    for (const auto& lob : *list) captions.push_back(lobCaption(lob));
  }
  return captions;
}

std::vector<std::string> LobMenuCaptions(bool institutional, bool professional, bool includeMedigap) {
  common::TSystemLOBInfoList inst, prof;
  if (institutional) common::LoadInstitutionalLobInfoList(inst);
  if (professional) common::LoadProfessionalLobInfoList(prof, includeMedigap);
  return LobMenuCaptions(institutional ? &inst : nullptr, professional ? &prof : nullptr);
}

}  // namespace core::forms
