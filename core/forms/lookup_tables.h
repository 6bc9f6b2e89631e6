// Reads the lookup tables (LOOKLOCL, the site's values, and LOOKUP, the
// shared values with redirects) into the rows AssignLookupMenus takes.
#pragma once

#include <string>
#include <vector>

#include "core/forms/lookup_lists.h"

namespace core::forms {

// LK_FORM is 25 characters wide, LK_FIELD 15 (the BY_FIELD key widths).
// BY_FORM: UPPER(LK_FORM+LK_FIELD); BY_FIELD (LOOKUP): UPPER(LK_FORM+LK_FIELD).
// Rows of one form come together, ordered by field, in record order within a field.

// LOOKLOCL on BY_FORM restricted to the form.
std::vector<LookupRow> ReadSiteLookupRows(const std::string& databaseName, const std::string& formName);
// LOOKUP on BY_FORM restricted to the form, with LK_RD_FRM and LK_RD_FLD.
std::vector<LookupRow> ReadSharedLookupRows(const std::string& databaseName, const std::string& formName);
// The values of another form's field through LOOKUP's BY_FIELD tag (opens
// its own cursor for each call).
std::vector<std::string> ReadRedirectLookupValues(const std::string& databaseName, const std::string& form,
                                                  const std::string& field);

// The menus for the form's edits, from both tables on that database.
std::vector<std::optional<LookupMenu>> ReadLookupMenus(const std::string& databaseName, const std::string& formName,
                                                       std::span<const LookupEdit> edits);
// The same with the shared values read from their own database.
std::vector<std::optional<LookupMenu>> ReadLookupMenus(const std::string& siteDatabaseName,
                                                       const std::string& sharedDatabaseName,
                                                       const std::string& formName, std::span<const LookupEdit> edits);

// Where LOOKUP is read: "cdbPrivate" (the workstation's local copy) on a
// client install with ClientLoadLookupDatabaseLocal on and lookup.dbf in the
// private folder, else "cdbOrb".
std::string SharedLookupDatabaseName(bool isClientInstall);

}  // namespace core::forms
