/*
 * Builds the control rows of the certificate frame: a page control, a hand-placed general page and
 * one page for each entry of the question-page table. Small builders give labels, data controls
 * and hidden controls their common settings, and the page functions append rows to one list while
 * counting grid rows and columns. Parents are tied by name, which is how the frame later finds the
 * page of a control. Control names follow fixed patterns, "lbl" plus the control and then "No" or
 * "Part", and the frame fills the question texts through those same names, so both sides must
 * change together.
 */
#include "claims/professional/dmeframe/dme_frame_controls.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "claims/professional/dmeframe/cmn_forms.h"
#include "claims/professional/dmeframe/cmn_question_pages.h"
#include "core/forms/control_tag.h"

namespace claims::professional::dmeframe {

using core::forms::MakeControlTag;
using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;
using framework::TextCase;

namespace {

constexpr int kNext = ControlTable::kNextTabOrder;
constexpr unsigned kField = framework::hrEnter | framework::hrExit | framework::hrChange;
constexpr int kPhysicianById = 17, kPhysicianByName = 18;

// The members named in such an initialiser must follow the order in which ControlSpec declares
// them; the others keep their defaults. A label gets no tab order, field or handlers.
ControlSpec Label(std::string name, std::string parent, int row, int column, std::string caption, int span = 1) {
  return {.name = std::move(name), .cls = ControlClass::Label, .parent = std::move(parent),
          .place = {row, column, 1, span}, .caption = std::move(caption)};
}

// A control that edits a certificate field. It asks for the next tab order instead of naming a
// position, only plain edits turn text to upper case, and a nonzero lookup adds the lookup handler
// to the enter, exit and change ones.
ControlSpec Data(std::string name, ControlClass cls, std::string parent, int row, int column, std::string field,
                 int length, int decimals = 0, int lookup = 0) {
  return {.name = std::move(name), .cls = cls, .parent = std::move(parent), .tabOrder = kNext,
          .place = {row, column}, .tag = MakeControlTag(kCmnGroup, lookup), .linkedField = std::move(field),
          .length = length, .decimals = decimals,
          .textCase = cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
          .handlers = kField | (lookup ? framework::hrLookup : 0u)};
}

// Has a linked field like a data control, so it is cleared and saved with them, but no place, tab
// order or handlers. The frame makes these controls invisible at its first initialisation.
ControlSpec Hidden(std::string name, std::string parent, std::string field, int length) {
  return {.name = std::move(name), .cls = ControlClass::Edit, .parent = std::move(parent),
          .tag = MakeControlTag(kCmnGroup, 0), .linkedField = std::move(field), .length = length,
          .textCase = TextCase::Upper};
}

void GeneralPage(std::vector<ControlSpec>& out) {
  const std::string page(kGeneralPage);
  const std::string box = ScrollBoxOfPage(kGeneralPage);
  out.push_back({.name = page, .cls = ControlClass::Page, .parent = std::string(kCmnPageControl), .caption = "General"});
  out.push_back({.name = box, .cls = ControlClass::Panel, .parent = page, .place = {0, 0, 1, 8}});
  out.push_back(Label("lblCmnTitle", box, 0, 0, "CERTIFICATE OF MEDICAL NECESSITY", 6));
  out.push_back(Label("lblCmnClaimInfo", box, 1, 0, "Claim Information:", 2));
  const char* header[] = {"Claim Line:", "HCPCS Code:", "Modifier:", "POS:", "Diagnosis (ICD-9)", "DOB:", "Sex:"};
  // Four captions to a row, two columns each: index 3 falls on row 2, column 6, and index 5 on row
  // 3, column 2. The order must be that of kHeaderLabels, through which the frame rewrites the
  // captions for each line.
  for (int i = 0; i < 7; ++i)
    out.push_back(Label(std::string(kHeaderLabels[i]), box, 2 + i / 4, (i % 4) * 2, header[i], i == 4 ? 4 : 2));
  out.push_back(Label("lblCmnPatientInfo", box, 4, 0, "Patient Information:", 2));
  // Places a caption and, one column to its right, its control. Each pair thus takes two columns,
  // which is why the calls below use columns 0 and 2.
  const auto field = [&](const char* name, ControlClass cls, int row, int column, const char* caption,
                         const char* linked, int length, int lookup = 0) {
    out.push_back(Label(std::string("lbl") + name, box, row, column, caption));
    out.push_back(Data(name, cls, box, row, column + 1, linked, length, 0, lookup));
  };
  field("CmnCertType", ControlClass::Edit, 5, 0, "Certificate Type:", "D_CMNTYPE", 6);
  out.push_back(Label("lblCmnCertTypeHint", box, 5, 2, "(right-click or press F2 key to select)", 2));
  field("CmnPatientHeight", ControlClass::NumEdit, 6, 0, "Height:", "D_PATHGHT", 2);
  field("CmnPatientWeight", ControlClass::NumEdit, 6, 2, "Weight:", "D_PATWGHT", 3);
  field("CmnType", ControlClass::Edit, 7, 0, "CMN Type:", "D_CERTTYP", 1);
  field("CmnOnFile", ControlClass::Edit, 7, 2, "On File?", "D_CRTONFIL", 1);
  field("CmnInitialDate", ControlClass::DateEdit, 8, 0, "Date Initial:", "D_INITDT", 0);
  field("CmnRevisedDate", ControlClass::DateEdit, 8, 2, "Revised:", "D_RECRTDT", 0);
  field("CmnEstLength", ControlClass::NumEdit, 9, 0, "Est length of need (months):", "D_LENGNEED", 2);
  field("CmnReplacement", ControlClass::Edit, 9, 2, "Replacement?", "D_REPLACE", 1);
  out.push_back(Label("lblCmnOrderingPhysician", box, 10, 0, "Ordering Physician:", 2));
  field("CmnOrdrPhysUPIN", ControlClass::Edit, 11, 0, "UPIN:", "D_ORDRUPN", 15, kPhysicianById);
  field("CmnOrdrPhysNPI", ControlClass::Edit, 11, 2, "NPI:", "D_ORDRID", 10, kPhysicianById);
  field("CmnOrdrPhysPhone", ControlClass::PhoneEdit, 12, 0, "Phone:", "D_ORDRPHN", 0);
  field("CmnOrdrPhysSigDate", ControlClass::DateEdit, 12, 2, "Signature Date:", "D_CRTSGNDT", 0);
  // One caption serves the four name parts, so these go through Data directly; the helper above
  // would give each a caption of its own.
  out.push_back(Label("lblCmnOrdrPhysName", box, 13, 0, "Name (Last/First/MI/Suffix):"));
  out.push_back(Data("CmnOrdrPhysLName", ControlClass::Edit, box, 13, 1, "D_ORDRLN", 60, 0, kPhysicianByName));
  out.push_back(Data("CmnOrdrPhysFName", ControlClass::Edit, box, 13, 2, "D_ORDRFN", 35, 0, kPhysicianByName));
  out.push_back(Data("CmnOrdrPhysInit", ControlClass::Edit, box, 13, 3, "D_ORDRMI", 25, 0, kPhysicianByName));
  out.push_back(Data("CmnOrdrPhysNameSuffix", ControlClass::Edit, box, 13, 4, "D_ORDRSX", 10, 0, kPhysicianByName));
  field("CmnOrdrPhysAdd1", ControlClass::Edit, 14, 0, "Address 1:", "D_ORDRAD1", 55);
  field("CmnOrdrPhysAdd2", ControlClass::Edit, 15, 0, "Address 2:", "D_ORDRAD2", 55);
  field("CmnOrdrPhysCity", ControlClass::Edit, 16, 0, "City:", "D_ORDRCTY", 30);
  field("CmnOrdrPhysState", ControlClass::Edit, 16, 2, "State:", "D_ORDRST", 2);
  field("CmnOrdrPhysZip", ControlClass::Edit, 17, 0, "Zip:", "D_ORDRZIP", 0);
  // Must stay directly behind the zip's call: the helper appends the caption first and the control
  // last, so the last row is the zip control.
  out.back().mask = std::string(kZipMask);
  out.push_back(Hidden("CmnCertTypeActual", box, "D_CERTFORM", 4));
  out.push_back(Hidden("AttCmnFlag1", box, "D_CMN_FLG1", 1));
  out.push_back(Hidden("AttCmnFlag2", box, "D_CMN_FLG2", 1));
}

// The width of a generic answer field, which its name carries
// ("D_RNL04N02" takes 4); 0 for a field of another name.
int AnswerFieldWidth(std::string_view field) {
  // The length test comes first and makes the later index reads valid. The letter at index 3 is
  // not checked, so the generic fields differing only there are all accepted. In "D_RNL04N02" the
  // digits at 5 and 6 are 0 and 4, giving 0 * 10 + 4 = 4.
  if (field.size() != 10 || field.substr(0, 3) != "D_R" || field[4] != 'L' || field[7] != 'N') return 0;
  const char tens = field[5], ones = field[6];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return 0;
  return (tens - '0') * 10 + (ones - '0');
}

// The answer control of a question at a place of the page's grid.
ControlSpec Answer(const CmnQuestion& q, const std::string& box, int row, int column) {
  // An entry that is only shown becomes a label under the question's own name, so it has no field
  // and never becomes a data control of the frame. For a number below, a question length of 2 with
  // a field width of 4 gives 4; a field of another name has width 0 and leaves the length alone.
  if (q.input == AnswerInput::Shown) return Label(q.control, box, row, column, {});
  ControlClass cls = ControlClass::Edit;
  int length = q.length;
  // A number box takes as many digits as its field holds: a narrower one
  // would store what was typed cut, and the forms that answer into one
  // field would each show its value otherwise.
  if (q.input == AnswerInput::Number) cls = ControlClass::NumEdit, length = std::max(length, AnswerFieldWidth(q.field));
  if (q.input == AnswerInput::Date) cls = ControlClass::DateEdit, length = 0;
  ControlSpec c = Data(q.control, cls, box, row, column, q.field, q.input == AnswerInput::Zip ? 0 : length,
                       q.decimals, q.lookup);
  // The mask is put on afterwards because Data has no parameter for it; the zip's length was
  // passed as 0 above.
  if (q.input == AnswerInput::Zip) c.mask = std::string(kZipMask);
  return c;
}

// Each question on its row: its number, its text and its answer. A question
// of several answers, or with notes beside its answer, has its text on the
// row and its answers below it, three captioned answers to a row. A note
// goes above the question it heads.
void QuestionPage(std::vector<ControlSpec>& out, const CmnQuestionPage& page) {
  const std::string box = ScrollBoxOfPage(page.page);
  out.push_back({.name = page.page, .cls = ControlClass::Page, .parent = std::string(kCmnPageControl),
                 .caption = page.caption});
  out.push_back({.name = box, .cls = ControlClass::Panel, .parent = page.page, .place = {0, 0, 1, 8}});
  int row = 0;
  // Finds the notes of one control, either above it or beside its answer, in the order of the
  // page's table. It returns pointers into the page's own notes, so the page must stay in place
  // while they are used.
  const auto notesAt = [&](const std::string& control, bool beside) {
    std::vector<const CmnNote*> notes;
    for (const CmnNote& n : page.notes)
      if (n.at == control && n.beside == beside) notes.push_back(&n);
    return notes;
  };
  // Notes tied to no question head the page. Each takes a full row, and row is advanced so that
  // the first question starts below them.
  for (const CmnNote* n : notesAt("", false)) out.push_back(Label(n->name, box, row++, 0, {}, 8));
  // The loop has no step of its own: QuestionEnd gives the index after the question's last answer,
  // and both branches end by setting i to it. It must therefore lie beyond i, or the loop would
  // not end.
  for (std::size_t i = 0; i < page.questions.size();) {
    const std::size_t end = QuestionEnd(page, i);
    const CmnQuestion& q = page.questions[i];
    for (const CmnNote* n : notesAt(q.control, false)) out.push_back(Label(n->name, box, row++, 0, {}, 8));
    const std::vector<const CmnNote*> beside = notesAt(q.control, true);
    // Texts are set by the frame at its first initialisation.
    out.push_back(Label("lbl" + q.control + "No", box, row, 0, {}));
    // The simple case, a single answer without caption or side notes, fits on one row: number in
    // column 0, text over columns 1 to 4, answer in column 5.
    if (end == i + 1 && beside.empty() && q.caption.empty()) {
      out.push_back(Label("lbl" + q.control, box, row, 1, {}, 4));
      out.push_back(Answer(q, box, row++, 5));
      i = end;
      continue;
    }
    // Here the text takes the row alone, and the answers start on the next one.
    out.push_back(Label("lbl" + q.control, box, row++, 1, {}, 7));
    int column = 1;
    for (std::size_t k = i; k < end; ++k) {
      const CmnQuestion& a = page.questions[k];
      // Captions stand at columns 1, 3 and 5 with their answers one column to the right. After the
      // third pair column is 7, so the next answer opens a new row. The first answer never does,
      // as its row was already opened by the question text.
      if (k > i && (a.newRow || column > 5)) ++row, column = 1;
      const bool first = k == i;
      if (first && a.caption.empty() && !beside.empty()) {
        // The first note beside the answer is its caption.
        out.push_back(Label(beside.front()->name, box, row, column, {}));
      } else {
        // The first answer's caption needs the "Part" name because "lbl" plus its control already
        // holds the question text. Later answers have no text of their own above, so the shorter
        // name is free for them.
        out.push_back(Label(first ? "lbl" + a.control + "Part" : "lbl" + a.control, box, row, column, {}));
      }
      out.push_back(Answer(a, box, row, column + 1));
      column += 2;
    }
    // The same condition as for the first answer above: if a note already served as its caption,
    // it is left out here, or its label would be added twice under one name.
    const std::size_t skip = page.questions[i].caption.empty() && !beside.empty() ? 1 : 0;
    for (std::size_t b = skip; b < beside.size(); ++b) {
      // The other notes go on from where the answers stopped, in the same three places to a row,
      // each as wide as a caption with its answer.
      if (column > 5) ++row, column = 1;
      out.push_back(Label(beside[b]->name, box, row, column, {}, 2));
      column += 2;
    }
    // The answer loop leaves row on the last row it used, so one more step is needed before the
    // next question.
    ++row;
    i = end;
  }
}

}  // namespace

// The page control's parent is a tab that this list doesn't create, so the rows are meant to be
// joined to a table that has it. The general page comes first and the question pages follow in the
// order of their table.
std::vector<ControlSpec> DmeFrameControls() {
  std::vector<ControlSpec> out;
  out.push_back({.name = std::string(kCmnPageControl), .cls = ControlClass::PageControl, .parent = "tabAttachCMN",
                 .place = {0, 0, 1, 8}});
  GeneralPage(out);
  for (const CmnQuestionPage& p : CmnQuestionPages()) QuestionPage(out, p);
  return out;
}

// Names the general page's data controls and its three hidden ones, without labels. The list is
// kept by hand beside GeneralPage, so a control added to or dropped from that page must be changed
// here too. The views point to string literals and stay valid for the whole run.
const std::vector<std::string_view>& CmnGeneralControls() {
  static const std::vector<std::string_view> controls = {
      "AttCmnFlag1",      "AttCmnFlag2",      "CmnCertType",        "CmnCertTypeActual", "CmnPatientHeight",
      "CmnPatientWeight", "CmnType",          "CmnOnFile",          "CmnInitialDate",    "CmnRevisedDate",
      "CmnEstLength",     "CmnReplacement",   "CmnOrdrPhysUPIN",    "CmnOrdrPhysNPI",    "CmnOrdrPhysPhone",
      "CmnOrdrPhysSigDate", "CmnOrdrPhysLName", "CmnOrdrPhysFName", "CmnOrdrPhysInit",   "CmnOrdrPhysNameSuffix",
      "CmnOrdrPhysAdd1",  "CmnOrdrPhysAdd2",  "CmnOrdrPhysCity",    "CmnOrdrPhysState",  "CmnOrdrPhysZip"};
  return controls;
}

}  // namespace claims::professional::dmeframe
