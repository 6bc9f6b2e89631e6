// The current rows of the institutional claim form: which service line the
// extended line pages show, and the controls bound to "the current line"
// (extended details, line paperwork, line provider names and IDs) filled
// from that line's stored rows. The line pages' captions name it.
#pragma once

#include <string>
#include <string_view>

#include "claims/institutional/form/institutional_form_context.h"

namespace claims::institutional::pages {

// The text a control's binding shows now: its row positioned without an
// append; "" when the row is not there.
std::string BoundRowText(form::InstitutionalFormContext& context, std::string_view control,
                         std::string_view linkedField);

// Whether a binding follows the current line (a line field without a row,
// line paperwork, a line-level name or reference ID).
bool FollowsCurrentLine(std::string_view linkedField);

// Every control that follows the current line filled from its rows (under
// the load counter).
void ShowCurrentLineControls(form::InstitutionalFormContext& context);

// The line becomes current (the list grown to hold it), its controls are
// filled and the line pages' captions name it.
void SelectCurrentLine(form::InstitutionalFormContext& context, int line);

// A line page's caption: "Extended Details (Line 99)" with the 1-based line
// number in place of 99, or without the number when there is no line.
std::string LinePageCaption(std::string_view designed, int line);
// The caption the line tab control draws on a page's tab: the page's
// caption for the current line ("" for a page that is not a line page).
std::string LineTabCaption(form::InstitutionalFormContext& context, std::string_view page);
// The line tabs drawn again for the current line.
void ShowLinePageCaptions(form::InstitutionalFormContext& context);

}  // namespace claims::institutional::pages
