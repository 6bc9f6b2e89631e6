/*
 * Builds the plan of care form's layout as one table of plain control records, with no widgets
 * created. A small builder turns short descriptions of fields into full control records, and one
 * function per page uses it to place controls on a grid of rows and columns inside that page's
 * scroll box. Header fields are bound by plain field name, while repeating lines are bound by a
 * field name with the visible row number in brackets. The page control goes in first, then the
 * pages, then the button panel, so a container is in the table before the controls that name it as
 * parent. The finished table is built once and shared by its callers.
 */
#include "attachments/plan_of_care/form/poc_controls.h"

#include <cstdio>

#include "core/forms/control_tag.h"

namespace attachments::plan_of_care::form {

namespace fw = claims::framework;
using fw::ControlClass;
using fw::ControlSpec;
using fw::ControlTable;

namespace {

constexpr int kNext = ControlTable::kNextTabOrder;
// Events that the data fields built by spec() share; a field with a lookup gets hrLookup on top of
// these.
constexpr unsigned kField = fw::hrEnter | fw::hrExit | fw::hrChange;

// What sets one field apart from another, with defaults that describe a plain edit box. The
// designated initializers below must name members in declaration order, so reordering these
// members breaks the ones that set several.
struct Look {
  ControlClass cls = ControlClass::Edit;
  int length = 0;
  int lookup = lkNone;
  // Row code of a repeating line, such as 200 for the first frequency row; it stays 0 for header
  // fields and travels in the control's tag.
  int group = 0;
  bool birthDate = false;
  bool futureDate = false;
  // line() overwrites this from its row number, so a value set by its caller has no effect.
  bool firstRow = false;
  std::string mask{};
  bool hidden = false;
};

Look Text(int length, int lookup = lkNone) { return {.length = length, .lookup = lookup}; }
Look DateField(bool futureAllowed = false) { return {.cls = ControlClass::DateEdit, .futureDate = futureAllowed}; }
Look MemoField() { return {.cls = ControlClass::Memo}; }

// Pads to two digits to match the numbered field names: 7 gives "07" and 10 gives "10". snprintf
// cuts off anything longer than the buffer instead of writing past it.
std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Collects the controls in t as the page functions run. Parents are given by name, so a page
// function must pass the same box name to page() and to the controls it puts inside.
class Layout {
 public:
  ControlTable t{std::string(kFormName)};

  // Adds the tab and, inside it, one panel that is the parent for the page's contents; box must be
  // a name not used by another page.
  void page(std::string_view name, const char* caption, const std::string& box) {
    t.add({.name = std::string(name), .cls = ControlClass::Page, .parent = std::string(kPageControl),
           .caption = caption});
    t.add({.name = box, .cls = ControlClass::Panel, .parent = std::string(name), .place = {0, 0, 1, 30}});
  }
  void label(const std::string& name, const std::string& parent, int row, int column, std::string caption,
             int span = 1) {
    t.add({.name = name, .cls = ControlClass::Label, .parent = parent, .place = {row, column, 1, span},
           .caption = std::move(caption)});
  }
  void button(const std::string& name, const std::string& parent, int row, int column, const char* caption) {
    t.add({.name = name, .cls = ControlClass::Button, .parent = parent, .place = {row, column},
           .caption = caption, .handlers = fw::hrClick});
  }
  // Makes a field's record but neither binds nor adds it. The caller must set fieldName, or
  // linkedField with its row group and number, and then add it to t.
  ControlSpec spec(const std::string& name, const std::string& parent, int row, int column, const Look& o,
                   int span = 1) {
    // Only typed text is put in upper case; dates, numbers and check boxes keep normal case.
    const bool text = o.cls == ControlClass::Edit || o.cls == ControlClass::Memo;
    // A hidden field gets tab order -1 in place of the next free position; nothing else in the
    // record depends on hidden.
    return {.name = name, .cls = o.cls, .parent = parent, .tabOrder = o.hidden ? -1 : kNext,
            .place = {row, column, o.cls == ControlClass::Memo ? 2 : 1, span},
            .tag = core::forms::MakeControlTag(o.group, o.lookup, false, false, o.birthDate, o.futureDate,
                                               o.firstRow),
            .length = o.length, .textCase = text ? fw::TextCase::Upper : fw::TextCase::Normal, .mask = o.mask,
            .handlers = kField | (o.lookup ? fw::hrLookup : 0u)};
  }
  // A header control, bound through the master panel; a caption gets a
  // label in the column before it.
  void header(const std::string& name, const char* caption, const std::string& parent, int row, int column,
              const char* field, const Look& o = {}, int span = 1) {
    if (caption && *caption) label("lbl" + name, parent, row, column, caption);
    // The field goes one column to the right of the given one even without a caption. PatLName,
    // given column 0, has its label in 0 and its box in 1; PatFName, given column 2 and no
    // caption, sits in 3.
    ControlSpec c = spec(name, parent, row, column + 1, o, span);
    c.fieldName = field;
    t.add(std::move(c));
  }
  // Adds one cell of a repeating line. Here group is the name of the row group, while o.group is
  // the numeric row code for the tag.
  void line(const std::string& name, const std::string& parent, int row, int column, const std::string& field,
            Look o, std::string_view group, int rowNumber) {
    o.firstRow = rowNumber == 1;
    ControlSpec c = spec(name, parent, row, column, o);
    // The row number is part of the binding: field TF_VISITS in row 2 becomes "TF_VISITS(2)". It
    // counts visible rows from 1.
    c.linkedField = field + "(" + std::to_string(rowNumber) + ")";
    c.rowGroup = std::string(group);
    c.rowNumber = rowNumber;
    t.add(std::move(c));
  }
};

void Page485_1(Layout& b) {
  const std::string box = "ScrollBox485_1";
  b.page(kPage485_1, "Plan of Care (485-1)", box);
  b.header("PCN", "Patient Control No.", box, 0, 0, "T_PCN", Text(20, lkPatientPcn));
  b.header("PatLName", "Patient Name", box, 1, 0, "T_PTLNAME", Text(20, lkPatientName));
  b.header("PatFName", "", box, 1, 2, "T_PTFNAME", Text(9, lkPatientName));
  b.header("PatMI", "", box, 1, 3, "T_PTMI", Text(1, lkPatientName));
  b.header("CertFrom", "Cert. Period From", box, 2, 0, "T_CERTFR", DateField(true));
  b.header("CertTo", "To", box, 2, 2, "T_CERTTO", DateField(true));
  b.header("PatAddr1", "Address", box, 3, 0, "T_PTADDR1", Text(18));
  b.header("PatAddr2", "", box, 3, 2, "T_PTADDR2", Text(12));
  b.header("PatCity", "City/St/Zip", box, 4, 0, "T_PTCITY", Text(15));
  b.header("PatState", "", box, 4, 2, "T_PTSTATE", Text(2));
  Look zip = Text(9);
  zip.mask = std::string(kZipMask);
  b.header("PatZip", "", box, 4, 3, "T_PTZIP", zip);
  Look dob = DateField();
  dob.birthDate = true;
  b.header("PatDOB", "Birth Date", box, 5, 0, "T_PTDOB", dob);
  b.header("PatSex", "Sex", box, 5, 2, "T_PTSEX", Text(1));
  b.header("MedRecNo", "Medical Record No.", box, 6, 0, "T_MEDREC", Text(17));
  b.header("SOC", "Start of Care", box, 6, 2, "T_SOC", DateField());
  b.header("ProviderNo", "Provider No.", box, 7, 0, "T_PROVID", Text(17, lkProvider));
  b.header("HicNo", "HIC No.", box, 7, 2, "T_HIC", Text(20));
  b.header("PrinDiag", "Principal Diagnosis", box, 8, 0, "T_PDIAGCD", Text(7, lkDiagnosis));
  b.header("PrinDiagDate", "", box, 8, 2, "T_PDIAGDT", DateField());
  b.header("PrinDiagType", "", box, 8, 3, "T_PDIAGTP", Text(1));
  b.header("SurgProc", "Surgical Procedure", box, 9, 0, "T_SPROCCD", Text(7, lkProcedure));
  b.header("SurgProcDate", "", box, 9, 2, "T_SPROCDT", DateField());
  // Fills grid rows 10 to 13, and the medications memo starts at 14, so a fifth diagnosis would
  // need the rows below moved. Only the first line has a caption.
  for (int n = 1; n <= 4; ++n) {
    const std::string d = std::to_string(n);
    const int row = 9 + n;
    b.header("OthDiag" + d, n == 1 ? "Other Diagnoses" : "", box, row, 0, ("T_ODIAGCD" + d).c_str(),
             Text(7, lkDiagnosis));
    b.header("OthDiagDate" + d, "", box, row, 2, ("T_ODIAGDT" + d).c_str(), DateField(true));
    b.header("OthDiagType" + d, "", box, row, 3, ("T_ODIAGTP" + d).c_str(), Text(1));
  }
  b.header("FL48510", "10. Medications", box, 14, 0, "T_FL48510", MemoField(), 4);
  b.header("FL48514", "14. DME and Supplies", box, 16, 0, "T_FL48514", MemoField(), 4);
  b.header("FL48515", "15. Safety Measures", box, 18, 0, "T_FL48515", MemoField(), 4);
  // Made through spec() because header() would turn the caption into a separate label; here the
  // text belongs to the check box itself. The column is also used as given, without header()'s
  // shift by one.
  ControlSpec check = b.spec("chkInclude486", box, 20, 1, {.cls = ControlClass::CheckBox}, 3);
  check.fieldName = "T_HAS486";
  check.caption = "Include Medical Update (Form 486)";
  b.t.add(std::move(check));
  Look seq{.cls = ControlClass::NumEdit, .length = 8, .hidden = true};
  b.header("ProvRec1", "", box, 21, 0, "T_PRECSEQ", seq);
  b.header("PDiagVS", "", box, 21, 1, "T_PDIAGVS", {.length = 1, .hidden = true});
  b.header("ODiagVS", "", box, 21, 2, "T_ODIAGVS", {.length = 4, .hidden = true});
  b.header("SProcVS", "", box, 21, 3, "T_SPROCVS", {.length = 1, .hidden = true});
  b.t.add({.name = "BtnAudit", .cls = ControlClass::Button, .parent = box, .place = {0, 5},
           .caption = "Audit Information", .handlers = fw::hrClick});
}

void Page485_2(Layout& b) {
  const std::string box = "ScrollBox485_2";
  b.page(kPage485_2, "Plan of Care (485-2)", box);
  b.header("FL48516", "16. Nutritional Req.", box, 0, 0, "T_FL48516", MemoField(), 10);
  b.header("FL48517", "17. Allergies", box, 2, 0, "T_FL48517", MemoField(), 10);
  b.label("lblFuncLimit", box, 4, 0, "18.A Functional Limitations");
  // The label stands in column 0 and header() shifts each box by one, so boxes 1 to 10 land in
  // columns 2 to 11. Control names carry the plain number and field names the padded one:
  // FuncLimit3 is bound to T_FNLMT03.
  for (int n = 1; n <= 10; ++n)
    b.header("FuncLimit" + std::to_string(n), "", box, 4, n, ("T_FNLMT" + TwoDigits(n)).c_str(), Text(1));
  b.label("lblActPermit", box, 5, 0, "18.B Activities Permitted");
  for (int n = 1; n <= 10; ++n)
    b.header("ActPermit" + std::to_string(n), "", box, 5, n, ("T_ACTPR" + TwoDigits(n)).c_str(), Text(1));
  b.label("lblMentalStat", box, 6, 0, "19. Mental Status");
  for (int n = 1; n <= 5; ++n)
    b.header("MentalStat" + std::to_string(n), "", box, 6, n, ("T_MSTAT" + TwoDigits(n)).c_str(), Text(1));
  b.header("Prognosis", "20. Prognosis", box, 7, 0, "T_PRGNOSIS", Text(1));
  b.header("PhysLName", "Physician Name", box, 8, 0, "T_PHYLNAME", Text(20, lkPhysicianName), 3);
  b.header("PhysFName", "", box, 8, 4, "T_PHYFNAME", Text(9, lkPhysicianName), 2);
  b.header("PhysMI", "", box, 8, 6, "T_PHYMI", Text(1, lkPhysicianName));
  b.header("PhysAddr1", "Address", box, 9, 0, "T_PHYADDR1", Text(18), 3);
  b.header("PhysAddr2", "", box, 9, 4, "T_PHYADDR2", Text(12), 2);
  b.header("PhysCity", "City/St/Zip", box, 10, 0, "T_PHYCITY", Text(15), 3);
  b.header("PhysState", "", box, 10, 4, "T_PHYSTATE", Text(2));
  Look zip = Text(9);
  zip.mask = std::string(kZipMask);
  b.header("PhysZip", "", box, 10, 5, "T_PHYZIP", zip, 2);
  b.header("PhysUPIN", "Physician ID", box, 11, 0, "T_PHYUPIN", Text(15, lkPhysicianId), 3);
  b.header("FL48521", "21. Orders", box, 12, 0, "T_FL48521", MemoField(), 10);
  b.header("FL48522", "22. Goals", box, 14, 0, "T_FL48522", MemoField(), 10);
  b.header("VerbalSOC", "23. Verbal SOC", box, 16, 0, "T_VERBSOC", DateField(true), 2);
  b.header("SignedPOC", "25. Date Signed", box, 16, 3, "T_SIGNPOC", DateField(true), 2);
}

// Adds four scroll buttons in consecutive rows from the given one, in column 26, to the right of
// the line fields. The stem keeps the two sets of names apart, as in BtnFreqDurLinesUp and
// BtnNarrativeLinesUp.
void LineButtons(Layout& b, const std::string& box, int row, const char* stem) {
  const std::string s = stem;
  b.button("Btn" + s + "LinesUp", box, row, 26, "Up");
  b.button("Btn" + s + "LinesPageUp", box, row + 1, 26, "Page Up");
  b.button("Btn" + s + "LinesPageDown", box, row + 2, 26, "Page Down");
  b.button("Btn" + s + "LinesDown", box, row + 3, 26, "Down");
}

void Page486_1(Layout& b) {
  const std::string box = "ScrollBox486_1";
  b.page(kPage486_1, "Medical Update (486-1)", box);
  b.header("MedCov", "Medicare Covered", box, 0, 0, "T_MEDCOVER", Text(1));
  b.header("PhysLastSaw", "Physician Last Saw", box, 0, 2, "T_PHYLSAW", DateField(), 2);
  b.header("PhysLastContact", "Last Contacted", box, 0, 5, "T_PHYLCON", DateField(), 2);
  b.header("Is1861J1", "In 1861(J)(1) Facility", box, 1, 0, "T_1861J1", Text(1));
  b.header("CertRecertMo", "Cert/Recert", box, 1, 2, "T_CRTRECMO", Text(1));
  b.header("LastAdmit", "Last Admitted", box, 2, 0, "T_ADMIT", DateField(), 2);
  b.header("LastDischarge", "Discharged", box, 2, 3, "T_DISCHRG", DateField(), 2);
  b.header("FacilityType", "Facility Type", box, 2, 6, "T_FACILITY", Text(1));
  // Each visible line: discipline and visits, then 12 frequency codes, then
  // the 25 treatment codes over two visual lines; in a panel of their own,
  // so that the codes line up in columns.
  const std::string outer = box;
  const std::string lines = "pnlFreqDurLines";
  b.t.add({.name = lines, .cls = ControlClass::Panel, .parent = outer, .place = {3, 0, 1, 30}});
  for (int r = 1; r <= kVisibleFreqRows; ++r) {
    // Hides the outer box inside the loop, so the line controls go into the lines panel; after the
    // loop, box means the page's scroll box again.
    const std::string& box = lines;
    const int base = (r - 1) * 4;
    const std::string n = std::to_string(r);
    const int group = kFirstFreqRowCode + r - 1;
    b.label("lblFreqDurLN" + n, box, base, 0, n);
    b.line("Discipline" + n, box, base, 1, "TF_DISCIPL", {.length = 2, .group = group}, kFreqRows, r);
    b.line("VisitsThisBill" + n, box, base, 2, "TF_VISITS",
           {.cls = ControlClass::NumEdit, .length = 2, .group = group}, kFreqRows, r);
    b.line("VisitsProjected" + n, box, base, 3, "TF_PROJVST",
           {.cls = ControlClass::NumEdit, .length = 2, .group = group}, kFreqRows, r);
    for (int k = 1; k <= 12; ++k)
      b.line(FreqDurControl(r, k), box, base + 1, k, "TF_FRQDR" + TwoDigits(k), {.length = 6, .group = group},
             kFreqRows, r);
    // Thirteen codes fit on a visual line. Code 13 is in column 13 of the first, code 14 starts
    // the second in column 1, and code 25 ends it in column 12. With the 3 leading fields and 12
    // frequency codes this makes the 40 of kFreqRowControls.
    for (int k = 1; k <= 25; ++k)
      b.line(TreatCodeControl(r, k), box, base + 2 + (k - 1) / 13, 1 + (k - 1) % 13, "TF_TREAT" + TwoDigits(k),
             {.length = 3, .lookup = lkTreatmentCode, .group = group}, kFreqRows, r);
  }
  LineButtons(b, lines, 0, "FreqDur");
  Look count{.cls = ControlClass::NumEdit, .length = 5, .hidden = true};
  b.header("TotalFreqDurLines", "", box, 4, 0, "T_FRQRCNT", count);
}

void Page486_2(Layout& b) {
  const std::string box = "ScrollBox486_2";
  b.page(kPage486_2, "Medical Update (486-2)", box);
  static const char* const memos[][2] = {{"FL48615", "15. Updated Information"}, {"FL48616", "16. Functional Limits"},
                                         {"FL48617", "17. Supplementary Plan"},  {"FL48618", "18. Unusual Home"},
                                         {"FL48619", "19. Patient Absent"},      {"FL48620", "20. Medical Reasons"}};
  int row = 0;
  for (const auto& m : memos) {
    b.header(m[0], m[1], box, row, 0, (std::string("T_") + m[0]).c_str(), MemoField(), 10);
    row += 2;
    // The extra one-row field follows the second memo at row 4 and moves row on to 5, where the
    // third memo starts. The test relies on the memo's name, so renaming that entry would drop the
    // field.
    if (std::string_view(m[0]) == "FL48616") b.header("SupPOC", "Supplementary POC", box, row++, 0, "T_SUPLPOC", Text(1));
  }
}

void PageMisc(Layout& b) {
  const std::string box = "ScrollBoxMisc";
  b.page(kPageMisc, "Miscellaneous", box);
  b.label("lblExpForm", box, 0, 1, "Form");
  b.label("lblExpBlock", box, 0, 2, "Block");
  b.label("lblExpNarr", box, 0, 3, "Narrative");
  for (int r = 1; r <= kVisibleNarrRows; ++r) {
    const std::string n = std::to_string(r);
    // Memos are two rows high, so the lines start at rows 1, 3 and 5 and end at row 6, just above
    // the panel at row 7. A fourth visible line would run into that panel.
    const int row = 1 + (r - 1) * 2, group = kFirstNarrRowCode + r - 1;
    b.label("lblNarrativeLN" + n, box, row, 0, n);
    b.line("ExpForm" + n, box, row, 1, "TN_NARFRM", {.length = 3, .group = group}, kNarrRows, r);
    b.line("ExpBlock" + n, box, row, 2, "TN_NARID", {.length = 2, .group = group}, kNarrRows, r);
    // line() has no span argument, so the wide memo is built by hand and must set firstRow, the
    // binding, the row group and the row number itself.
    ControlSpec memo = b.spec("ExpNarr" + n, box, row, 3, {.cls = ControlClass::Memo, .group = group, .firstRow = r == 1}, 20);
    memo.linkedField = "TN_NARR(" + n + ")";
    memo.rowGroup = std::string(kNarrRows);
    memo.rowNumber = r;
    b.t.add(std::move(memo));
  }
  LineButtons(b, box, 1, "Narrative");
  const std::string g = "grpMiscInfo";
  b.t.add({.name = g, .cls = ControlClass::Panel, .parent = box, .place = {7, 0, 1, 20},
           .caption = " Miscellaneous Plan of Care / Medical Update Information "});
  b.header("ICNDCN", "ICN/DCN", g, 0, 0, "T_ICNDCN", Text(23), 3);
  Look count{.cls = ControlClass::NumEdit, .length = 5, .hidden = true};
  b.header("TotalNarrativeLines", "", box, 8, 0, "T_NARRCNT", count);
}

void ButtonPanel(Layout& b) {
  const std::string p(kButtonPanel);
  // Has no parent, so it stands beside the page control at the top level, one grid row below it,
  // and is not tied to a page.
  b.t.add({.name = p, .cls = ControlClass::Panel, .place = {1, 0}});
  b.label("lblErrorMessage", p, 0, 0, "", 4);
  b.button("BtnErrorList", p, 0, 5, "Error List");
  b.button("BtnSaveWithErrors", p, 0, 6, "Save With &Errors");
  b.button("BtnSave", p, 0, 7, "&Save");
  b.button("BtnClose", p, 0, 8, "&Close");
}

ControlTable Build() {
  Layout b;
  b.t.add({.name = std::string(kPageControl), .cls = ControlClass::PageControl, .place = {0, 0}});
  Page485_1(b);
  Page485_2(b);
  Page486_1(b);
  Page486_2(b);
  PageMisc(b);
  ButtonPanel(b);
  // t is a member of a local object, so a plain return would copy the whole table; the move avoids
  // that.
  return std::move(b.t);
}

// Ties the part of a field name before the underscore to a table code and table name:
// TF_TREAT14(2) belongs to code 2, BCPOCFRQ. A new prefix in the bindings above needs an entry
// here.
constexpr fw::LinkedPrefix kPrefixes[] = {
    {"T", kHeaderTableCode, "BCPOC"}, {"TF", kFreqDurTableCode, "BCPOCFRQ"}, {"TN", kNarrativeTableCode, "BCPOCNAR"}};

}  // namespace

// Row and code are joined without a separator, so names stay unique only while rows have one
// digit: row 1, code 12 gives FreqDur112, and so would row 11, code 2.
std::string FreqDurControl(int row, int code) { return "FreqDur" + std::to_string(row) + std::to_string(code); }
std::string TreatCodeControl(int row, int code) { return "TreatCode" + std::to_string(row) + std::to_string(code); }

// The first call builds the table, and later calls return the same object. The language makes this
// first build happen once even when threads race, and the reference stays good until static
// objects are destroyed at exit.
const ControlTable& PlanOfCareControls() {
  static const ControlTable table = Build();
  return table;
}

fw::LinkedPrefixTable PlanOfCarePrefixes() { return fw::LinkedPrefixTable(kPrefixes); }

}  // namespace attachments::plan_of_care::form
