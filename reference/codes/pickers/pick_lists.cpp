/*
 * Fills a picker's private work table from the shared code tables, then positions, narrows and
 * reorders what it shows. Each builder calls Build on the work table before it copies the rows its
 * options admit, and ends in Position. The revenue list is appended to the table beneath the set,
 * the other three lists through the set itself. RevenueFilterPanel later works on that same set:
 * its methods store the option and the texts, and Apply turns them into a scope or a filter, so
 * the revenue list must have been built first.
 */
#include "reference/codes/pickers/pick_lists.h"

#include <strings.h>

#include "core/sharedtables/submitter_lists.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/expr_quote.h"
#include "reference/codes/assignments/assignment_support.h"

namespace reference::codes::pickers {

using assignments::Fixed;
using assignments::Padded;
using assignments::ScopedTable;
using assignments::kMissingDescription;
using dbaccess::TrimBlanks;

namespace {

// Refresh comes first because rows may have been appended beneath the set. A blank start stays on
// the first row; otherwise the soft seek takes the next code at or after it, so with 11, 21 and 31
// a start of 12 lands on 21.
void Position(DynaWorkTable& work, const std::string& start) {
  dbaccess::TwwCBTSet& set = work.Set();
  set.Refresh();
  set.First();
  if (!TrimBlanks(start).empty()) set.SoftSeek(TrimBlanks(start));
}

// The picker's lists that go through the dataset, one post a row.
void AppendRow(dbaccess::TwwCBTSet& set, const char* codeField, const std::string& code, const char* descField,
               const std::string& desc) {
  set.Append();
  set.ReplaceString(codeField, code);
  set.ReplaceString(descField, desc);
  set.Post();
}

// The single tag is also the open one, so rows show in code order whatever order they are appended
// in.
assignments::WorkTableShape Shape(const char* code, int codeLen, const char* desc, int descLen, const char* tag) {
  assignments::WorkTableShape s;
  s.Fields = {{code, 'C', codeLen, 0}, {desc, 'C', descLen, 0}};
  s.Tags = {{tag, "", code, false, false}};
  s.OpenTag = tag;
  return s;
}

}  // namespace

// A code without REV_DETAIL is listed without asking REVL. A detail code is listed unless the most
// specific REVL row found for it says it is not valid; with no row at all it stays in.
void BuildRevenueCodeList(DynaWorkTable& work, const TRevCodeSelectionOptions& options) {
  std::string inpatient, outpatient;
  core::GetLobTobLists(options.LOB, inpatient, outpatient);
  const std::string t = Fixed(options.TOB, 2);
  // The bars on both sides make the search match a whole entry of the list, not part of one.
  const std::string probe = "|" + t + "|";
  const std::string cls = inpatient.find(probe) != std::string::npos    ? "IP"
                          : outpatient.find(probe) != std::string::npos ? "OP"
                                                                        : "";
  {
    ScopedTable revl("REVL", "BY_REVLKEY", "cdbOrb", true);
    ScopedTable rev("REVCODE", "BY_CODE", "cdbOrb", true);
    // The charge column takes the table's own width, so no stored charge
    // is too wide for the list.
    FIELD4 charge = d4field(rev->DataHandle(), "REV_CHGS");
    assignments::WorkTableShape shape;
    // If REV_CHGS is not found in REVCODE, the charge column falls back to width 11 with 2
    // decimals.
    shape.Fields = {{"REV_CODE", 'C', 4, 0},
                    {"REV_DESC", 'C', 40, 0},
                    {"REV_CHGS", 'N', charge ? static_cast<int>(f4len(charge)) : 11, charge ? f4decimals(charge) : 2}};
    shape.Tags = {{"BY_CODE", "", "REV_CODE", false, false}, {"BY_DESC15", "", "LEFT(REV_DESC,15)", false, false}};
    shape.OpenTag = "BY_CODE";
    work.Build(shape);
    dbaccess::TCBTable& out = work.Set().Table();
    d4optimize(out.DataHandle(), 1);
    const std::string l = Padded(options.LOB, 3);
    const std::string blank(3, ' ');
    for (rev->GoTop(); !rev->Eof(); rev->Skip(1)) {
      const std::string c = Padded(rev->FieldAsStringRaw("REV_CODE"), 4);
      bool take = true;
      if (rev->FieldAsBoolean("REV_DETAIL")) {
        // Six is the limit: two LOBs, each with the exact TOB, the class and a blank TOB. For MC,
        // 0120, TOB 11 and class IP the order is MC with 11, IP, blank, then the blank LOB with
        // 11, IP, blank. Without a class there are four keys.
        std::string keys[6];
        int n = 0;
        for (const std::string& lob : {l, blank}) {
          keys[n++] = lob + c + t;
          if (!cls.empty()) keys[n++] = lob + c + cls;
          keys[n++] = lob + c + "  ";
        }
        // The first key that exists decides, even when it refuses the code, so an invalid MC row
        // beats a valid row for the blank LOB. Searching on for a valid row would undo that
        // precedence.
        for (int i = 0; i < n; ++i)
          if (revl.Holds(keys[i])) {
            take = revl->FieldAsBoolean("REVL_VALID");
            break;
          }
      }
      const double charges = rev->FieldAsFloat("REV_CHGS");
      if (!take || (options.OnlyWithAmount && charges == 0)) continue;
      out.AppendStart();
      out.ReplaceString("REV_CODE", c);
      out.ReplaceString("REV_DESC", rev->FieldAsString("REV_DESC"));
      out.ReplaceFloat("REV_CHGS", charges);
      out.AppendEnd();
    }
    // The rows were written with d4optimize on, so they are flushed before Position reads them
    // through the set.
    out.Flush();
  }
  Position(work, options.StartCode);
}

// Lists the LOB's modifiers whose flag for the chosen form is set. A modifier with no MOD row
// still appears, with the missing-description text.
void BuildModifierList(DynaWorkTable& work, const TModifierSelectionOptions& options) {
  work.Build(Shape("MOD_MOD", 2, "MOD_DESC", 28, "BY_MOD"));
  ScopedTable modl("MODL", "BY_LOBMOD", "cdbOrb", true);
  ScopedTable mod("MOD", "BY_MOD", "cdbOrb", true);
  const std::string l = Padded(options.LOB, 3);
  // The LOB is padded to three characters so that MC does not also take in the rows of a longer
  // LOB such as MCR.
  modl->SetScope(l, l);
  const char* flag = options.Institutional ? "MODL_UB92" : "MODL_1500";
  for (modl->GoTop(); !modl->Eof(); modl->Skip(1)) {
    if (!modl->FieldAsBoolean(flag)) continue;
    const std::string code = modl->FieldAsStringRaw("MODL_MOD");
    AppendRow(work.Set(), "MOD_MOD", code, "MOD_DESC",
              mod.Holds(code) ? mod->FieldAsString("MOD_DESC") : std::string(kMissingDescription));
  }
  Position(work, options.StartModifier);
}

void BuildCodeList(DynaWorkTable& work, const TCodeSelectionOptions& options) {
  work.Build(Shape("CODE", 2, "DESCRIPT", 60, "BY_CODE"));
  const std::string l = Padded(options.LOB, 3);
  const std::string t = Fixed(options.TOB, 2);
  {
    ScopedTable tob("TOB", "BY_LOBTOB", "cdbOrb", true);
    // A TOB that the LOB does not have gives an empty list, even where CTOB holds rows for it.
    // Position still runs, so the set is refreshed on this path too.
    if (!tob.Holds(l + t)) {
      Position(work, options.StartCode);
      return;
    }
  }
  ScopedTable ctob("CTOB", "TOB_KEY", "cdbOrb", true);
  ScopedTable codes("CODES", "BY_KEY", "cdbOrb", true);
  // The parts follow the key's order, as in "MC C11". CodeType goes in unpadded, so it must fill
  // its part of the key exactly or the scope misses.
  const std::string prefix = l + options.CodeType + t;
  ctob->SetScope(prefix, prefix);
  for (ctob->GoTop(); !ctob->Eof(); ctob->Skip(1)) {
    const std::string code = ctob->FieldAsStringRaw("TOB_CODE");
    AppendRow(work.Set(), "CODE", code, "DESCRIPT",
              codes.Holds(options.CodeType + Fixed(code, 2)) ? codes->FieldAsString("CD_DESC")
                                                             : std::string(kMissingDescription));
  }
  Position(work, options.StartCode);
}

// A blank LOB lists the whole POS table; any other LOB lists its POSL rows, including codes that
// POS does not hold.
void BuildPosList(DynaWorkTable& work, const TPosSelectionOptions& options) {
  work.Build(Shape("POS_CODE", 2, "POS_DESC", 50, "BY_CODE"));
  ScopedTable pos("POS", "BY_CODE", "cdbOrb", true);
  if (TrimBlanks(options.LOB).empty()) {
    for (pos->GoTop(); !pos->Eof(); pos->Skip(1))
      AppendRow(work.Set(), "POS_CODE", pos->FieldAsStringRaw("POS_CODE"), "POS_DESC", pos->FieldAsString("POS_DESC"));
  } else {
    ScopedTable posl("POSL", "BY_LOBCD", "cdbOrb", true);
    const std::string l = Padded(options.LOB, 3);
    posl->SetScope(l, l);
    for (posl->GoTop(); !posl->Eof(); posl->Skip(1)) {
      const std::string code = posl->FieldAsStringRaw("POSL_CODE");
      AppendRow(work.Set(), "POS_CODE", code, "POS_DESC",
                pos.Holds(code) ? pos->FieldAsString("POS_DESC") : std::string(kMissingDescription));
    }
  }
  Position(work, options.StartCode);
}

std::string CodeSelectionCaption(const std::string& codeType) {
  if (codeType == "C") return "Condition Codes Selection";
  if (codeType == "O") return "Occurrence Codes Selection";
  if (codeType == "S") return "Span Codes Selection";
  if (codeType == "V") return "Value Codes Selection";
  return "Codes Selection";
}

// ---- the revenue filter panel ----

bool RevenueFilterPanel::ByCode() {
  return strcasecmp(work_.Set().DataSource()->GetTagName().c_str(), "BY_CODE") == 0;
}

// Starting codes work by scope and descriptions by filter, so each branch also clears the other
// means; a leftover one would go on hiding rows. With the file closed nothing is applied, though
// the option and texts are already stored.
void RevenueFilterPanel::Apply() {
  dbaccess::TwwCBTSet& set = work_.Set();
  if (!set.IsFileOpen()) return;
  if (option_ == RevenueFilter::StartingCodes) {
    set.SetFiltered(false);
    // Both ends of the scope are the typed text, which takes in every code that begins with it: 02
    // keeps 0200 and 0210.
    if (code_.empty())
      set.ClearScope();
    else
      set.SetScope(code_, code_);
  } else if (option_ == RevenueFilter::ContainingDesc) {
    set.ClearScope();
    const std::string d = TrimBlanks(desc_);
    if (d.empty()) {
      set.SetFiltered(false);
    } else {
      // The $ operator tests whether the text occurs anywhere in REV_DESC. Quoting keeps a quote
      // mark in the text from ending the literal.
      set.SetFilter(dbaccess::QuoteExprText(d) + "$REV_DESC");
      set.SetFiltered(true);
    }
  } else {
    set.ClearScope();
    set.SetFiltered(false);
  }
  set.First();
}

// Since the texts are emptied before Apply, a newly chosen option shows all rows until some text
// arrives.
void RevenueFilterPanel::Choose(RevenueFilter option) {
  option_ = option;
  code_.clear();
  desc_.clear();
  Apply();
}

void RevenueFilterPanel::CodeTextChanged(const std::string& text) {
  code_ = text;
  Apply();
}

void RevenueFilterPanel::ApplyContaining(const std::string& text) {
  desc_ = text;
  Apply();
}

// The scope compares with the open tag, so typed codes make sense in code order alone. Choosing
// the option again drops the earlier text, and each character typed in the grid thus starts a new
// prefix.
bool RevenueFilterPanel::TypedInGrid() {
  if (!ByCode()) return false;
  Choose(RevenueFilter::StartingCodes);
  return true;
}

void RevenueFilterPanel::SwitchOrder() {
  // The scope or filter must go before the tag changes, or a code prefix would be applied to
  // descriptions.
  if (option_ != RevenueFilter::ShowAll) Choose(RevenueFilter::ShowAll);
  dbaccess::TwwCBTSet& set = work_.Set();
  set.SetTag(ByCode() ? "BY_DESC15" : "BY_CODE");
  set.First();
}

}  // namespace reference::codes::pickers
