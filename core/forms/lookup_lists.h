// The popup lists of ready-made values for bound edits, as data: which edit
// receives which list, from the site's own values (LOOKLOCL) and the shared
// values (LOOKUP, with redirects to another form's list); and the
// line-of-business menu.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/lob_lists.h"

namespace core::forms {

// The Tag that marks a lookup menu (other popup menus carry other tags).
inline constexpr int kLookupMenuTag = 999;

// One row of LOOKLOCL, or of LOOKUP with its redirect (empty when none),
// in BY_FORM order restricted to one form.
struct LookupRow {
  std::string field;          // LK_FIELD
  std::string data;           // LK_DATA
  std::string redirectForm;   // LK_RD_FRM (LOOKUP only)
  std::string redirectField;  // LK_RD_FLD (LOOKUP only)
};

// A bound text edit of the form, in the form's component order.
struct LookupEdit {
  std::string linkedField;
  // The edit already has a menu of its own (not the shared edit menu).
  bool hasOwnMenu = false;
};

struct LookupMenu {
  std::string field;               // the field the menu was built for
  std::vector<std::string> items;  // captions, in row order
};

// The values of another form's field (the redirect cursor over LOOKUP's
// BY_FIELD tag, key "%-25s%-15s" of the upper-cased names).
using LookupRedirect = std::function<std::vector<std::string>(const std::string& form, const std::string& field)>;

// The BY_FIELD key of a form and field.
std::string LookupRedirectKey(const std::string& form, const std::string& field);

// One entry per edit: the menu it receives, or nullopt. The site's values
// come first, so a shared list for a field whose free edits already took
// the site's list finds no edit and is dropped. Each menu goes to the first
// edit bound to its field (case ignored) without a menu; a field without
// values gets no menu.
std::vector<std::optional<LookupMenu>> AssignLookupMenus(std::span<const LookupEdit> edits,
                                                         std::span<const LookupRow> siteRows,
                                                         std::span<const LookupRow> sharedRows,
                                                         const LookupRedirect& redirect);

// The captions ("%-3s - %s" of code and name) of the line-of-business menu:
// the institutional list, the professional list, or both, where the
// professional codes missing from the institutional list go in front and
// the whole is then sorted.
std::vector<std::string> LobMenuCaptions(const common::TSystemLOBInfoList* institutional,
                                         const common::TSystemLOBInfoList* professional);
// The same over the program's lists (the professional list with Medigap on request).
std::vector<std::string> LobMenuCaptions(bool institutional, bool professional, bool includeMedigap);

}  // namespace core::forms
