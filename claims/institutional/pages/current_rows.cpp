/*
 * Moves the form to a service line and refills the controls that follow it. SelectCurrentLine sets
 * the line in the working copy; on a change ShowCurrentLineControls picks the bindings that follow
 * the line and asks BoundRowText for each text. BoundRowText works through the document's shared
 * binding and table positions, so each call moves them. The captions are derived from the same
 * current line and are redrawn on every selection.
 */
#include "claims/institutional/pages/current_rows.h"

#include "common/text_util.h"

#include <array>

#include "claims/framework/typed_store.h"
#include "claims/institutional/document/working_copy.h"

namespace claims::institutional::pages {

namespace {

using common::Trim;

// Endings of name and ID bindings that belong to a service line. They are matched at the end of
// the binding, comma included.
constexpr std::array<std::string_view, 4> kLineRoles = {",OPRL", ",OOPL", ",RNDL", ",REFL"};

struct LinePage {
  const char* page;
  const char* caption;
};
// The first line page is left out because its caption carries no line number.
constexpr LinePage kLinePages[] = {{"tabLineDetailExt", "Extended Details (Line 99)"},
                                   {"tabLineDetailExt2", "Ext Details 2 (Line 99)"},
                                   {"tabLineCOB", "MSP/COB (Line 99)"}};

}  // namespace

std::string BoundRowText(form::InstitutionalFormContext& context, std::string_view control,
                         std::string_view linkedField) {
  document::InstitutionalDocument& doc = context.document;
  doc.ParseLinkedField(control, linkedField);
  // A line field without a row is the current line's: none shows nothing.
  if (doc.binding.tableCode == document::row_kind::kLine && !doc.binding.hasRow && doc.copy.currentLine < 0) return {};
  // Positioning uses the binding parsed above, so the parse has to come first. False asks for no
  // append: showing a value must not create a row.
  if (!doc.PositionChildRow(false)) return {};
  dbaccess::TCBTable* table = doc.TableOfKind(doc.binding.tableCode);
  if (!table || !table->IsOpen() || table->RecNo() <= 0) return {};
  // A name row not yet written positions nothing.
  if (doc.binding.tableCode == document::row_kind::kName) {
    const document::NameRole* role = document::FindNameRole(doc.binding.nameType);
    const int line = doc.copy.currentLine < 0 ? 0 : doc.copy.currentLine;
    // It stays 0 for an unknown role, for a line beyond the list and for a name never written, and
    // all three show nothing.
    std::int32_t recNo = 0;
    if (role && role->level == document::RoleLevel::Claim)
      recNo = doc.copy.claimNames[static_cast<std::size_t>(role->slot)].recNo;
    else if (role && line < doc.copy.lines.size())
      recNo = doc.copy.lines[line].names[static_cast<std::size_t>(role->slot)].recNo;
    if (recNo == 0) return {};
  }
  return Trim(framework::FieldDisplayText(table->DataHandle(), doc.binding.fieldName));
}

bool FollowsCurrentLine(std::string_view linked) {
  // A parenthesis means that the binding names its own row, so it stays put when the line changes.
  if (linked.starts_with("L_")) return linked.find('(') == std::string_view::npos;
  if (linked.starts_with("RE_")) return linked.ends_with(",PWL");
  if (linked.starts_with("NM_") || linked.starts_with("ID_"))
    for (std::string_view role : kLineRoles)
      if (linked.ends_with(role)) return true;
  return false;
}

void ShowCurrentLineControls(form::InstitutionalFormContext& context) {
  if (!context.controls) return;
  const std::vector<framework::ControlSpec>& all = context.controls->controls();
  auto& listed = context.currentLineControls;
  // The list is built once and holds pointers into the table's vector, so another address or size
  // means it must be gathered again.
  if (listed.of != all.data() || listed.count != all.size()) {
    listed.list.clear();
    for (const framework::ControlSpec& c : all)
      if (FollowsCurrentLine(c.linkedField) && c.cls != framework::ControlClass::Anchor) listed.list.push_back(&c);
    listed.of = all.data();
    listed.count = all.size();
  }
  framework::LoadScope loading(context.load());
  for (const framework::ControlSpec* c : listed.list)
    context.view.setValue(c->name, BoundRowText(context, c->name, c->linkedField));
}

void SelectCurrentLine(form::InstitutionalFormContext& context, int line) {
  document::WorkingCopy& copy = context.copy();
  if (line < 0) line = 0;
  document::CoverRows(copy.lines, line + 1);
  // Compared before the assignment below. Selecting the same line again skips the refill and keeps
  // the paperwork position.
  const bool changed = copy.currentLine != line;
  copy.currentLine = line;
  if (changed) {
    context.document.linePaperworkTop = 0;
    ShowCurrentLineControls(context);
  }
  ShowLinePageCaptions(context);
}

std::string LinePageCaption(std::string_view designed, int line) {
  std::string caption(designed);
  const auto at = caption.find(" (Line 99)");
  if (at == std::string::npos) return caption;
  caption.replace(at, 10, line >= 0 ? " (Line " + std::to_string(line + 1) + ")" : "");
  return caption;
}

std::string LineTabCaption(form::InstitutionalFormContext& context, std::string_view page) {
  if (page == "tabLineDetail") return "Line Item Details";
  for (const LinePage& p : kLinePages)
    if (p.page == page) return LinePageCaption(p.caption, context.copy().currentLine);
  return {};
}

// A page's value is its tab's caption: the window draws it from the rule
// above, a view without a window keeps the text.
void ShowLinePageCaptions(form::InstitutionalFormContext& context) {
  for (const LinePage& p : kLinePages)
    if (context.view.hasControl(p.page)) context.view.setValue(p.page, LineTabCaption(context, p.page));
}

}  // namespace claims::institutional::pages
