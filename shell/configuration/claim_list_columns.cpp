/*
 * Keeps the user's choice of claim list columns while it is edited. One merged table is expanded
 * into an institutional and a professional catalogue, and the editor filters one of them by view
 * to get the columns on offer. The editor works on its own copy of a layout, so edits reach the
 * shared layouts when the page saves. The page therefore saves under the old kind and view,
 * changes them, and then loads again. Duplicates are judged by description, catalogue widths by
 * field name.
 */
#include "shell/configuration/claim_list_columns.h"

#include <algorithm>
#include <charconv>

#include "common/text_util.h"

namespace shell::configuration {

namespace {

// Bits, so that a test against Inst or Prof also accepts a row marked Both (3 & 2 is 2).
enum Kinds : unsigned { Inst = 1, Prof = 2, Both = 3 };

// Sums of the view bits 2, 4 and 8 plus the unused 1. 13 is 1 + 4 + 8, so such a column is missing
// before transmission; 9 is 1 + 8, the paid view alone. A mask of 0 matches no view, yet the
// column stays in the catalogue.
constexpr unsigned kAll = 15, kSent = 13, kPaid = 9, kNowhere = 0;

// One row of the merged table; the professional values where they differ.
struct MergedColumn {
  unsigned kinds;
  ClaimListColumn inst;
  // Null means that professional claims use the values in inst; the width and heading below count
  // only when this is set.
  const char* profDescription = nullptr;
  int profWidth = 0;
  const char* profHeading = nullptr;
};

// Row order is catalogue order. A row that differs for professional claims in one value must still
// give all three: C_TOTUNITS changes just its width, from 5 to 10, and repeats the description and
// heading. 40 rows are Both and 18 belong to each single kind, hence 58 columns per kind.
const MergedColumn kMerged[] = {
    {Both, {"LOCATION", "Location", 4, "Loc", kAll}},
    {Both, {"STATUS", "Status", 6, "Status", kAll}},
    {Both, {"STATUS2", "Status (Alternate)", 8, "Alt Status", kAll}},
    {Both, {"SOURCE", "Source", 4, "Src", kAll}},
    {Both, {"MEDIA", "Media", 4, "Med", kAll}},
    {Both, {"C_LOB", "LOB", 5, "LOB", kAll}},
    {Both, {"DT_ENTERED", "Entry Date", 11, "Entered", kAll}},
    {Both, {"DT_UPDATED", "Update Date", 11, "Updated", kAll}},
    {Both, {"C_PAYER_D", "Payer Name", 19, "Payer", kAll}},
    {Both, {"C_PAYER_I", "Payer ID", 11, "Payer ID", kAll}},
    {Both, {"C_PAYER_S", "Submission Payer", 6, "Submit", kAll}},
    {Both, {"C_PAYER_C", "Payer Count", 7, "# Payers", kAll}},
    {Inst, {"C_TOB", "TOB", 4, "TOB", kAll}},
    {Both, {"C_BILLPROV", "Provider ID", 15, "Provider ID", kAll}, "Billing Provider", 14, "Bill Provider"},
    {Both, {"C_BILLNPI", "Provider NPI", 12, "Provider NPI", kAll}, "Billing Provider NPI", 12, "Bill Prov NPI"},
    {Inst, {"C_CERT", "Insured ID", 14, "Insured ID", kAll}},
    {Inst, {"C_FEDTAX", "Fed Tax ID", 13, "Fed Tax ID", kAll}},
    {Both, {"C_PCN", "PCN", 13, "PCN", kAll}},
    {Both, {"C_TOTCHGS", "Total Charges", 11, "Total Chgs.", kAll}},
    {Both, {"C_PROCDATE", "Transmit Date", 11, "Transmitted", kSent}},
    {Both, {"C_STREQIND", "Status Response Ind", 3, "SR", kSent}},
    {Both, {"C_STREQDT", "Status Response Date", 14, "Status Date", kSent}},
    {Both, {"C_SERVFROM", "Service From", 11, "Serv. From", kAll}},
    {Both, {"C_SERVTHRU", "Service Thru", 11, "Serv. Thru", kAll}},
    {Both, {"C_PATLNAME", "Patient Last Name", 19, "Patient Last", kAll}},
    {Both, {"C_PATFNAME", "Patient First Name", 10, "Pat. First", kAll}},
    {Both, {"C_PATINIT", "Patient Middle Init", 3, "MI", kAll}},
    {Both, {"C_PATDOB", "Patient DOB", 11, "DOB", kAll}},
    {Both, {"C_PATADDR1", "Patient Address", 21, "Address", kAll}},
    {Both, {"C_PATCITY", "Patient City", 16, "City", kAll}},
    {Both, {"C_PATSTATE", "Patient State", 4, "St.", kAll}},
    {Both, {"C_PATZIP", "Patient Zip", 11, "Zip", kAll}},
    {Both, {"C_PATPHONE", "Patient Phone", 13, "Phone", kAll}},
    {Inst, {"C_STATECD", "State Code", 5, "St Cd", kNowhere}},
    {Both, {"C_PAIDDATE", "Paid Date", 11, "Paid Date", kPaid}},
    {Both, {"C_PAIDAMT", "Paid Amount", 11, "Paid Amount", kPaid}},
    {Both, {"C_TOTUNITS", "Total Units", 5, "Units", kAll}, "Total Units", 10, "Units"},
    {Inst, {"C_TOTNCOV", "Total N-Cov Chgs.", 11, "N-Cov Chgs.", kAll}},
    {Both, {"C_PATSEX", "Patient Sex", 4, "Sex", kAll}},
    {Inst, {"C_PATSTAT", "Patient Status", 5, "P-Stat", kAll}},
    {Both, {"C_PATMSTAT", "Marital Status", 4, "P-MS", kAll}},
    {Inst, {"C_ADMTYPE", "Admit Type", 5, "A-Typ", kAll}},
    {Inst, {"C_ADMSRCE", "Admit Source", 5, "A-Src", kAll}},
    {Inst, {"C_ADMDATE", "Admit Date", 11, "Admit Date", kAll}},
    {Inst, {"C_ADMHOUR", "Admit Time", 4, "A-Tm", kAll}},
    {Inst, {"C_DISHOUR", "Discharge Time", 4, "D-Tm", kAll}},
    {Inst, {"C_MEDREC", "Medical Rec. No.", 16, "Medical Rec. No.", kAll}},
    {Inst, {"C_PAYREC", "Payment Rcvd.", 11, "Pymt Rcvd.", kAll}},
    {Inst, {"C_EAMTDUE", "Est. Amount Due", 11, "Est Amt Due", kAll}},
    {Inst, {"C_PDIAG", "Principal Diag Code", 9, "P-Diag Cd", kAll}},
    {Inst, {"C_PPROCCD", "Principal Proc Code", 9, "P-Proc Cd", kAll}},
    {Inst, {"C_PPROCDT", "Principal Proc Date", 11, "P-Proc Date", kAll}},
    {Inst, {"C_ADIAG", "Admit Diag Code", 6, "A-Diag", kAll}},
    {Both, {"C_SERIAL", "Transmit Serial No", 7, "Serial", kSent}},
    {Both, {"C_BATCH", "Transmit Batch No", 6, "Batch", kSent}},
    {Both, {"C_TRACENO", "Claim Trace No", 20, "Claim Trace No", kSent}},
    {Both, {"C_TAG", "Claim Tag", 15, "Claim Tag", kAll}},
    {Both, {"CLERK", "Last Change User", 5, "User", kAll}},
    {Prof, {"C_INSID", "Insured ID", 14, "Insured ID", kAll}},
    {Prof, {"C_BILLTYPE", "Billing Type", 7, "Type", kAll}},
    {Prof, {"C_BILLGPNO", "Billing Group No.", 13, "Group No.", kAll}},
    {Prof, {"C_PIN_PROV", "PIN # (FL33A)", 14, "PIN # (FL33A)", kAll}},
    {Prof, {"C_GRP_PROV", "GRP # (FL33B)", 14, "GRP # (FL33B)", kAll}},
    {Prof, {"C_FEDTAXID", "Fed Tax ID", 13, "Fed Tax ID", kAll}},
    {Prof, {"C_FEDTAXTP", "Fed Tax Type", 5, "Tax Type", kAll}},
    {Prof, {"C_AMTPAID", "Amount Paid", 11, "Amount Paid", kAll}},
    {Prof, {"C_BALDUE", "Balance Due", 11, "Balance Due", kAll}},
    {Prof, {"C_PATGEN", "Patient Generation", 5, "Gen.", kAll}},
    {Prof, {"C_PATDEATH", "Death Status", 5, "Death", kAll}},
    {Prof, {"C_PATDOD", "Date of Death", 11, "Death Date", kAll}},
    {Prof, {"C_SYMPTOM", "Current Symptom Ind.", 5, "Symp.", kAll}},
    {Prof, {"C_SYMDATE", "Date Of Current", 11, "Date Current", kAll}},
    {Prof, {"C_DIAG1", "Diagnosis Code 1", 7, "Diag 1", kAll}},
    {Prof, {"C_DIAG2", "Diagnosis Code 2", 7, "Diag 2", kAll}},
    {Prof, {"C_DIAG3", "Diagnosis Code 3", 7, "Diag 3", kAll}},
    {Prof, {"C_DIAG4", "Diagnosis Code 4", 7, "Diag 4", kAll}},
};

std::vector<ClaimListColumn> buildCatalogue(bool institutional) {
  std::vector<ClaimListColumn> columns;
  for (const auto& m : kMerged) {
    if ((m.kinds & (institutional ? Inst : Prof)) == 0) continue;
    ClaimListColumn c = m.inst;
    if (!institutional && m.profDescription != nullptr) {
      c.Description = m.profDescription;
      c.Width = m.profWidth;
      c.Heading = m.profHeading;
    }
    columns.push_back(c);
  }
  return columns;
}

}  // namespace

// Both catalogues are built on the first call and live until the program ends. The editor needs
// that, because it keeps pointers to their elements.
const std::vector<ClaimListColumn>& ClaimListColumnCatalogue(bool institutional) {
  static const std::vector<ClaimListColumn> inst = buildCatalogue(true);
  static const std::vector<ClaimListColumn> prof = buildCatalogue(false);
  return institutional ? inst : prof;
}

// The bit is tested against ViewMask. An unknown view gets 0, for which Load offers no columns.
unsigned ClaimListViewBit(int view) {
  switch (view) {
    case kPreTransmitView:
      return 2;
    case kTransmittedView:
      return 4;
    case kPaidView:
      return 8;
    default:
      return 0;
  }
}

std::string_view ClaimListTabCaption(int view) {
  switch (view) {
    case kPreTransmitView:
      return "Pre-Transmit (CL)";
    case kTransmittedView:
      return "Transmitted (TR)";
    case kPaidView:
      return "Paid/History (PD)";
    default:
      return {};
  }
}

// Any other view gets the Pre-Transmit wording, whereas the tab caption is empty for it. Controls
// that read & as a shortcut mark show the doubled one as a single &.
std::string ClaimListGroupCaption(int view) {
  std::string_view name = view == kTransmittedView ? "Transmitted Claims View) "
                          : view == kPaidView      ? "Paid/History Claims View) "
                                                   : "Pre-Transmit Claims View) ";
  return std::string(" Claims List Field Selection && Order (") + std::string(name);
}

TClaimFieldListRecord ColumnRecord(const ClaimListColumn& column) {
  TClaimFieldListRecord r;
  r.FieldName = column.FieldName;
  r.Description = column.Description;
  r.Width = column.Width;
  r.Heading = column.Heading;
  r.Reserved = 0;
  return r;
}

// ---- Column editor ----

int ClaimListColumnEditor::findDescription(std::string_view description) const {
  // Returns the first match; Load and Add keep descriptions unique, so there is at most one.
  for (std::size_t i = 0; i < selected_.size(); ++i) {
    if (common::CompareTextAscii(selected_[i].Description, description) == 0) return static_cast<int>(i);
  }
  return kNone;
}

// The layout must not be this editor's own selected() list, which is cleared before the layout is
// read.
void ClaimListColumnEditor::Load(bool institutional, int view, const TClaimFieldList& layout) {
  available_.clear();
  selected_.clear();
  const unsigned bit = ClaimListViewBit(view);
  for (const auto& column : ClaimListColumnCatalogue(institutional)) {
    if ((column.ViewMask & bit) != 0) available_.push_back(&column);
  }
  std::stable_sort(available_.begin(), available_.end(), [](const ClaimListColumn* a, const ClaimListColumn* b) {
    return common::CompareTextAscii(a->Description, b->Description) < 0;
  });
  selected_.reserve(layout.size());
  for (const auto& column : layout) {
    // Compared with the lines accepted so far, so the first of two equal descriptions wins.
    // Columns that the view does not offer are kept too.
    if (findDescription(column.Description) == kNone) selected_.push_back(column);
  }
  current_ = kNone;
}

void ClaimListColumnEditor::Select(int line) {
  current_ = line >= 0 && line < static_cast<int>(selected_.size()) ? line : kNone;
}

bool ClaimListColumnEditor::CanAdd(int availableIndex) const {
  return availableIndex >= 0 && availableIndex < static_cast<int>(available_.size());
}

int ClaimListColumnEditor::Add(std::size_t availableIndex) {
  // A negative index cast to the unsigned type becomes very large, so it is refused here as well.
  if (availableIndex >= available_.size()) return current_;
  const ClaimListColumn& column = *available_[availableIndex];
  const int existing = findDescription(column.Description);
  // The line already there keeps its own width, heading and place.
  if (existing != kNone) {
    current_ = existing;
  } else {
    selected_.push_back(ColumnRecord(column));
    current_ = static_cast<int>(selected_.size()) - 1;
  }
  return current_;
}

void ClaimListColumnEditor::Remove() {
  if (current_ == kNone) return;
  selected_.erase(selected_.begin() + current_);
  // After the erase current_ already points at the line that moved up. The last line is the
  // exception: removing index 2 of 3 leaves two lines, so current_ becomes 1.
  if (selected_.empty()) {
    current_ = kNone;
  } else if (current_ >= static_cast<int>(selected_.size())) {
    current_ = static_cast<int>(selected_.size()) - 1;
  }
}

void ClaimListColumnEditor::MoveUp() {
  // CanMoveUp also turns away kNone, since -1 is not above 0.
  if (!CanMoveUp()) return;
  std::swap(selected_[static_cast<std::size_t>(current_)], selected_[static_cast<std::size_t>(current_ - 1)]);
  --current_;
}

void ClaimListColumnEditor::MoveDown() {
  if (!CanMoveDown()) return;
  std::swap(selected_[static_cast<std::size_t>(current_)], selected_[static_cast<std::size_t>(current_ + 1)]);
  ++current_;
}

void ClaimListColumnEditor::StoreWidthAndHeading(std::string_view widthText, std::string_view heading) {
  if (current_ == kNone) return;
  auto& column = selected_[static_cast<std::size_t>(current_)];
  // from_chars skips no leading blanks, hence the trim. It takes no plus sign either, so "+5"
  // counts as invalid.
  const std::string_view text = common::TrimView(widthText);
  int width = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
  // The end check rejects trailing text: "12x" parses as 12 but stops at the x. A number too large
  // for int is caught through ec.
  const bool valid =
      ec == std::errc() && end == text.data() + text.size() && !text.empty() && width >= 0 && width <= 400;
  if (!valid) {
    width = 10;
    // available_ holds the columns of the loaded view, so C_PAIDDATE in a Pre-Transmit layout
    // falls back to 10 although its catalogue width is 11.
    for (const ClaimListColumn* c : available_) {
      if (common::CompareTextAscii(c->FieldName, column.FieldName) == 0) {
        width = c->Width;
        break;
      }
    }
  }
  column.Width = width;
  // The heading is stored even when the typed width was refused, and it may be empty.
  column.Heading = std::string(heading);
}

std::string ClaimListColumnEditor::CurrentWidthText() const {
  return current_ == kNone ? std::string() : std::to_string(selected_[static_cast<std::size_t>(current_)].Width);
}

std::string ClaimListColumnEditor::CurrentHeading() const {
  return current_ == kNone ? std::string() : selected_[static_cast<std::size_t>(current_)].Heading;
}

// ---- Page ----

void ClaimListPage::load() {
  editor_.Load(institutional_, view_, layouts_[institutional_ ? 0 : 1][static_cast<std::size_t>(view_)]);
}

// Loads without saving first, so a repeated call drops edits that SaveShown has not stored.
void ClaimListPage::Activate() {
  activated_ = true;
  load();
  editor_.Select(0);
}

void ClaimListPage::SaveShown() {
  // Before activation the editor is empty, and saving it would wipe the institutional Pre-Transmit
  // layout.
  if (!activated_) return;
  layouts_[institutional_ ? 0 : 1][static_cast<std::size_t>(view_)] = editor_.Save();
}

void ClaimListPage::ChangeView(int view) {
  if (!activated_ || view < 0 || view >= kClaimListViewCount) return;
  // Must run before view_ changes, because SaveShown picks its target by view_; otherwise the old
  // columns would overwrite the new view's layout. Choosing the view already shown also saves and
  // reloads, which leaves no line current.
  SaveShown();
  view_ = view;
  load();
}

void ClaimListPage::ChangeKind(bool institutional) {
  // Asking for the kind already shown returns at once, so the current line survives.
  if (!activated_ || institutional == institutional_) return;
  SaveShown();
  institutional_ = institutional;
  load();
}

}  // namespace shell::configuration
