/*
 * Prints a home health plan of care as a PDF of Form 485, Form 486 and, where narratives exist, a
 * Form 487 addendum. PrintPlanOfCare passes the request to a PocRun, whose Execute finds the plan
 * in the header table, settles which forms apply and draws them in that order into one set of
 * pages. The form methods read the header's current record through text and date, so the seek has
 * to come first and the table must not move while they draw. FormDrawer does the layout, and the
 * finished pages are published only after the tables are closed.
 */
#include "outside/claimprint/poc_print_library.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "libs/prepcore/prepare_table.h"
#include "outside/claimprint/claim_print_library.h"
#include "outside/claimprint/print_output.h"
#include "outside/claimprint/text_pdf.h"
#include "platform/paths/paths.h"
#include "common/stored_zip.h"

namespace outside::claimprint {
namespace {

// Page positions grow downward from kTop, and no box reaches below kBottom.
constexpr double kLeft = 40, kRight = 572, kTop = 40, kBottom = 752;
constexpr double kLabelSize = 7, kValueSize = 9, kStep = 11;
constexpr std::size_t kWrap = 86;  // Courier 9 across the box

// Memo text by its own lines, each cut at blanks to the box width.
std::vector<std::string> wrapped(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  const auto flush = [&] {
    while (line.size() > kWrap) {
      // The search starts at position 86, so a blank right after 86 characters still allows a full
      // row. Without a usable blank the line is cut hard: 90 letters become rows of 86 and 4. A
      // blank at position 0 counts as unusable because it would yield an empty row.
      std::size_t cut = line.rfind(' ', kWrap);
      if (cut == std::string::npos || cut == 0) cut = kWrap;
      out.push_back(line.substr(0, cut));
      // The blank at the cut is dropped with the row, so the next row does not begin with it. Each
      // pass removes at least one character, so the loop ends.
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(line);
    line.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') flush();
    else line += text[i];
  }
  if (!line.empty()) flush();
  return out;
}

// Numbered items in boxes down the page, a new page (with the form's head
// again) when the next does not fit.
class FormDrawer {
 public:
  FormDrawer(PdfPages& pdf, std::string title, std::string head)
      : pdf_(pdf), title_(std::move(title)), head_(std::move(head)) {
    // Creating a drawer already starts a page, so each form begins on a fresh one and a drawer
    // must not be made for a form with nothing to show.
    begin(false);
  }

  void Item(const std::string& label, std::vector<std::string> values) {
    // Without this the loop below would not run and the item's box and label would be missing from
    // the form.
    if (values.empty()) values.emplace_back();
    std::size_t from = 0;
    bool continued = false;
    while (from < values.size()) {
      // Counts the rows that fit below the 14 points kept for the label. A fresh page starts at
      // 66, which leaves (752 - 66 - 14) / 11, or 61 rows, so a new page always has room and the
      // loop cannot run forever.
      std::size_t room = y_ + 14 + kStep <= kBottom ? static_cast<std::size_t>((kBottom - y_ - 14) / kStep) : 0;
      if (room == 0) {
        begin(true);
        continue;
      }
      // An item that is too long fills what is left of the page and goes on in a new box on the
      // next. With 70 rows on a fresh page, 61 are drawn first and the other 9 under a label
      // marked continued.
      const std::size_t n = std::min(room, values.size() - from);
      const double h = 14 + kStep * static_cast<double>(n);
      pdf_.Box(kLeft, y_, kRight - kLeft, h);
      pdf_.Text(kLeft + 3, y_ + 8, label + (continued ? " (continued)" : ""), kLabelSize);
      for (std::size_t i = 0; i < n; ++i)
        pdf_.Text(kLeft + 8, y_ + 8 + kStep * static_cast<double>(i + 1), values[from + i], kValueSize);
      // One row makes a box 25 points high, and with the gap of 3 the next box starts 28 points
      // lower.
      y_ += h + 3;
      from += n;
      continued = true;
    }
  }

 private:
  // The head is repeated on each page so that a loose sheet can still be matched to its patient
  // and period.
  void begin(bool continued) {
    pdf_.NewPage();
    pdf_.Text(kLeft, kTop, title_ + (continued ? " (continued)" : ""), 11);
    pdf_.Text(kLeft, kTop + 14, head_, 8);
    pdf_.Line(kLeft, kTop + 20, kRight, kTop + 20, 1);
    y_ = kTop + 26;
  }

  PdfPages& pdf_;
  std::string title_, head_;
  double y_ = kTop;
};

struct FreqLine {
  long line = 0;
  std::string text;
};

// The line number serves only for sorting; form decides whether the text is printed, and item
// names the box it continues.
struct Narrative {
  long line = 0;
  std::string form, item, text;
};

class PocRun {
 public:
  explicit PocRun(common::TPocPrintRequest& request) : request_(request) {}

  std::int32_t Execute() {
    const int forms = request_.FormsToPrint;
    // Checked before the session handle is taken, so a bad choice returns without touching the
    // caller's session.
    if (forms > common::kPocFormsBoth) return kBadForms;
    code_ = static_cast<CODE4>(static_cast<std::int32_t>(request_.Head.CodeBaseHandle));
    const std::string dataDir = platform::folderPath(request_.Head.DataDir.Get());
    number_ = request_.PocNumber;
    prepcore::PrepareTableSet tables;
    PdfPages pdf;
    try {
      header_ = prepcore::OpenPrepareTable(code_, dataDir, "BCPOC", "T_POCNUM", tables).data;
      // A number of zero or below is refused without a seek. On success the header stays on the
      // plan's record, which the form methods read from.
      if (number_ <= 0 || d4seekDouble(header_, static_cast<double>(number_)) != 0) return finish(kNoPlanOfCare);
      const std::string flag = text("T_HAS486");
      const bool has486 = flag == "T" || flag == "Y" || flag == "t" || flag == "y";
      // Asking for Form 486 alone fails when the plan has none, but asking for both then prints
      // Form 485 without an error.
      if (forms == common::kPocForm486Only && !has486) return finish(kNoForm486);
      const bool print485 = forms != common::kPocForm486Only;
      const bool print486 = forms != common::kPocForm485Only && has486;
      // Both tables are opened before any drawing, whichever forms were chosen, so a failed open
      // ends the run before a page is made.
      const auto freq = prepcore::OpenPrepareTable(code_, dataDir, "BCPOCFRQ", "TF_POCNUM", tables).data;
      const auto narr = prepcore::OpenPrepareTable(code_, dataDir, "BCPOCNAR", "TN_POCNUM", tables).data;
      if (print485) form485(pdf);
      if (print486) form486(pdf, readFreqLines(freq));
      addendum(pdf, readNarratives(narr), print485, print486);
    } catch (const prepcore::PrepareAbort&) {
      return finish(kNoPocTables);
    }
    // The pages are complete in memory here. Nothing below may call text or date, because they
    // read the header table closed by this call.
    tables.CloseAll();
    PrintedFile file;
    file.installDir = request_.Head.InstallDir.Get();
    file.name = "POC-" + std::to_string(number_) + "-" + std::to_string(forms) + ".pdf";
    const std::string printer = request_.PrinterName.Get();
    file.logLine = "forms " + std::to_string(forms) + " printer " + (printer.empty() ? "(default)" : printer);
    file.preview = request_.Preview != 0;
    file.reader = request_.AcrobatExePath.Get();
    return finish(PublishPrintedFile(file, pdf.Bytes()) ? 0 : kNoPocDocument);
  }

 private:
  // Resets the session's error code before returning to the caller, whose database calls share it.
  std::int32_t finish(std::int32_t result) {
    code4errorCode(code_, 0);
    return result;
  }

  std::string text(const char* name) { return FieldText(code_, header_, name); }
  std::string date(const char* name) { return StoredDateText(text(name)); }

  std::string head() {
    return "Patient's HI Claim No.: " + text("T_HIC") + "   SOC: " + date("T_SOC") + "   Cert. Period: " +
           date("T_CERTFR") + " - " + date("T_CERTTO") + "   Provider No.: " + text("T_PROVID");
  }
  std::string patientName() {
    std::string name = text("T_PTLNAME") + ", " + text("T_PTFNAME");
    if (!text("T_PTMI").empty()) name += " " + text("T_PTMI");
    return name;
  }
  // Items shared by both forms under the same numbers. Only Form 485 passes true for the address,
  // which also changes the label of item 6.
  void commonItems(FormDrawer& f, bool address) {
    f.Item("1. Patient's HI Claim No.", {text("T_HIC")});
    f.Item("2. Start of Care Date", {date("T_SOC")});
    f.Item("3. Certification Period", {"From: " + date("T_CERTFR") + "   To: " + date("T_CERTTO")});
    f.Item("4. Medical Record No.", {text("T_MEDREC")});
    f.Item("5. Provider No.", {text("T_PROVID")});
    std::vector<std::string> patient{patientName()};
    if (address) {
      patient.push_back(text("T_PTADDR1") + (text("T_PTADDR2").empty() ? "" : " " + text("T_PTADDR2")));
      patient.push_back(text("T_PTCITY") + ", " + text("T_PTSTATE") + " " + common::ShownZipValue(text("T_PTZIP")));
    }
    f.Item(address ? "6. Patient's Name and Address" : "6. Patient's Name", patient);
  }
  // The code with its set and date.
  std::string code(const std::string& value, char indicator, const std::string& when) {
    if (value.empty()) return {};
    std::string out = value;
    if (indicator == '9') out += "  (ICD-9)";
    else if (indicator == '0') out += "  (ICD-10)";
    if (!when.empty()) out += "  Date: " + when;
    return out;
  }
  // Reads a run of numbered flag fields, padding the number to two digits: T_FNLMT with 10 goes
  // from T_FNLMT01 to T_FNLMT10. Any text other than N or F counts as a mark, so flags 1, 4 and 10
  // give Marked: 1, 4, 10.
  std::string marked(const char* prefix, int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) {
      const std::string name = prefix + std::string(i < 10 ? "0" : "") + std::to_string(i);
      const std::string value = text(name.c_str());
      if (!value.empty() && value != "N" && value != "F") out += (out.empty() ? "" : ", ") + std::to_string(i);
    }
    return out.empty() ? "(none)" : "Marked: " + out;
  }

  void form485(PdfPages& pdf) {
    FormDrawer f(pdf, "HOME HEALTH CERTIFICATION AND PLAN OF CARE (Form 485)", head());
    commonItems(f, true);
    f.Item("8. Date of Birth", {date("T_PTDOB")});
    f.Item("9. Sex", {text("T_PTSEX")});
    f.Item("10. Medications: Dose/Frequency/Route (N)ew (C)hanged", wrapped(text("T_FL48510")));
    // Character n of the other diagnoses' indicators is diagnosis n's.
    const FIELD4 others = prepcore::BindField(code_, header_, "T_ODIAGVS");
    // f4str returns the field at its full width, blanks included, so an empty indicator does not
    // shift the ones after it. The result is copied into a string at once because CodeBase reuses
    // that buffer on the next call.
    const std::string pvs = text("T_PDIAGVS"), svs = text("T_SPROCVS"),
                      ovs = others != 0 && f4str(others) != nullptr ? f4str(others) : "";
    f.Item("11. ICD Principal Diagnosis",
           {code(text("T_PDIAGCD"), pvs.empty() ? ' ' : pvs[0], date("T_PDIAGDT"))});
    f.Item("12. ICD Surgical Procedure", {code(text("T_SPROCCD"), svs.empty() ? ' ' : svs[0], date("T_SPROCDT"))});
    std::vector<std::string> diagnoses;
    for (int n = 1; n <= 4; ++n) {
      const std::string k = std::to_string(n);
      // With the indicators 90 0, diagnosis 1 is ICD-9, 2 and 4 are ICD-10 and 3 has no set. A
      // string shorter than n counts as blank, which keeps the index in range.
      const std::string c = code(text(("T_ODIAGCD" + k).c_str()), static_cast<std::size_t>(n) <= ovs.size() ? ovs[n - 1] : ' ',
                                 date(("T_ODIAGDT" + k).c_str()));
      // Unused diagnoses leave no gap in the list, yet the indicator is still picked by the stored
      // number n and not by the printed position.
      if (!c.empty()) diagnoses.push_back(c);
    }
    f.Item("13. ICD Other Pertinent Diagnoses", diagnoses);
    f.Item("14. DME and Supplies", wrapped(text("T_FL48514")));
    f.Item("15. Safety Measures", wrapped(text("T_FL48515")));
    f.Item("16. Nutritional Requirements", wrapped(text("T_FL48516")));
    f.Item("17. Allergies", wrapped(text("T_FL48517")));
    f.Item("18.A. Functional Limitations", {marked("T_FNLMT", 10)});
    f.Item("18.B. Activities Permitted", {marked("T_ACTPR", 10)});
    f.Item("19. Mental Status", {marked("T_MSTAT", 5)});
    f.Item("20. Prognosis", {text("T_PRGNOSIS")});
    f.Item("21. Orders for Discipline and Treatments", wrapped(text("T_FL48521")));
    f.Item("22. Goals/Rehabilitation Potential/Discharge Plans", wrapped(text("T_FL48522")));
    f.Item("23. Nurse's Signature and Date of Verbal SOC", {date("T_VERBSOC")});
    std::string physician = text("T_PHYLNAME") + ", " + text("T_PHYFNAME");
    if (!text("T_PHYMI").empty()) physician += " " + text("T_PHYMI");
    f.Item("24. Physician's Name and Address",
           {physician, text("T_PHYADDR1") + (text("T_PHYADDR2").empty() ? "" : " " + text("T_PHYADDR2")),
            text("T_PHYCITY") + ", " + text("T_PHYSTATE") + " " + common::ShownZipValue(text("T_PHYZIP")), "Physician ID: " + text("T_PHYUPIN")});
    f.Item("25. Date HHA Received Signed POT", {date("T_SIGNPOC")});
  }

  // Turns each frequency row of the plan into one line of text. The seek finds the first row and
  // the tag order keeps the plan's rows together, so a different plan number ends the loop.
  std::vector<FreqLine> readFreqLines(DATA4 table) {
    std::vector<FreqLine> out;
    for (int rc = d4seekDouble(table, static_cast<double>(number_)); rc == 0 && d4eof(table) == 0;
         rc = d4skip(table, 1)) {
      if (std::atol(FieldText(code_, table, "TF_POCNUM").c_str()) != number_) break;
      FreqLine l;
      l.line = std::atol(FieldText(code_, table, "TF_LINE").c_str());
      std::string t = "Line " + std::to_string(l.line) + ": " + FieldText(code_, table, "TF_DISCIPL") + "  Visits " +
                      FieldText(code_, table, "TF_VISITS") + "  Projected " + FieldText(code_, table, "TF_PROJVST");
      std::string freq, treat;
      for (int i = 1; i <= 25; ++i) {
        const std::string k = (i < 10 ? "0" : "") + std::to_string(i);
        // A row has 12 frequency fields but 25 treatment fields, so one loop serves both and the
        // frequencies stop early. Each value brings its own leading blank, which is why the
        // captions below end at the colon.
        if (i <= 12) {
          const std::string v = FieldText(code_, table, ("TF_FRQDR" + k).c_str());
          if (!v.empty()) freq += " " + v;
        }
        const std::string v = FieldText(code_, table, ("TF_TREAT" + k).c_str());
        if (!v.empty()) treat += " " + v;
      }
      if (!freq.empty()) t += "  Freq/Dur:" + freq;
      if (!treat.empty()) t += "  Treatments:" + treat;
      l.text = t;
      out.push_back(std::move(l));
    }
    std::stable_sort(out.begin(), out.end(), [](const FreqLine& a, const FreqLine& b) { return a.line < b.line; });
    return out;
  }

  // Collects the narratives for both forms; addendum later drops those whose form is not printed.
  std::vector<Narrative> readNarratives(DATA4 table) {
    std::vector<Narrative> out;
    for (int rc = d4seekDouble(table, static_cast<double>(number_)); rc == 0 && d4eof(table) == 0;
         rc = d4skip(table, 1)) {
      if (std::atol(FieldText(code_, table, "TN_POCNUM").c_str()) != number_) break;
      out.push_back({std::atol(FieldText(code_, table, "TN_LINE").c_str()), FieldText(code_, table, "TN_NARFRM"),
                     FieldText(code_, table, "TN_NARID"), FieldText(code_, table, "TN_NARR")});
    }
    std::stable_sort(out.begin(), out.end(), [](const Narrative& a, const Narrative& b) { return a.line < b.line; });
    return out;
  }

  void form486(PdfPages& pdf, const std::vector<FreqLine>& lines) {
    FormDrawer f(pdf, "MEDICAL UPDATE AND PATIENT INFORMATION (Form 486)", head());
    commonItems(f, false);
    f.Item("8. Medicare Covered", {text("T_MEDCOVER")});
    f.Item("9. Date Physician Last Saw Patient", {date("T_PHYLSAW")});
    f.Item("10. Date Last Contacted Physician", {date("T_PHYLCON")});
    f.Item("11. Patient Receiving Care in an 1861(J)(1) Skilled Nursing Facility or Equivalent", {text("T_1861J1")});
    f.Item("12. Certification / Recertification / Modified", {text("T_CRTRECMO")});
    f.Item("13. Dates of Last Inpatient Stay",
           {"Admission: " + date("T_ADMIT") + "   Discharge: " + date("T_DISCHRG")});
    f.Item("14. Type of Facility", {text("T_FACILITY")});
    f.Item("15. Updated Information: New Orders/Treatments/Clinical Facts/Summary from Each Discipline",
           wrapped(text("T_FL48615")));
    std::vector<std::string> freq;
    for (const FreqLine& l : lines) freq.push_back(l.text);
    // The box then says that there are no lines, where Item alone would leave an empty row.
    if (freq.empty()) freq.emplace_back("(no frequency lines)");
    f.Item("15. Disciplines: Visits, Frequency and Duration, Treatment Codes", freq);
    f.Item("16. Functional Limitations (Expand From 485 and Level of ADL), Reason Homebound/Prior Functional Status",
           wrapped(text("T_FL48616")));
    std::vector<std::string> supplementary = wrapped(text("T_FL48617"));
    // The on-file answer goes in front of the wrapped text, so it shows even when that text is
    // empty.
    supplementary.insert(supplementary.begin(), "On file: " + text("T_SUPLPOC"));
    f.Item("17. Supplementary Plan of Treatment on File from Physician Other than Referring Physician", supplementary);
    f.Item("18. Unusual Home/Social Environment", wrapped(text("T_FL48618")));
    f.Item("19. Visits When the Patient Was Not Home, and Why", wrapped(text("T_FL48619")));
    f.Item("20. Known Medical and/or Non-Medical Reasons the Patient Regularly Leaves Home", wrapped(text("T_FL48620")));
    f.Item("21. Nurse or Therapist Completing or Reviewing Form / Date", wrapped(text("T_FL48621")));
  }

  void addendum(PdfPages& pdf, const std::vector<Narrative>& narratives, bool print485, bool print486) {
    // Holds pointers into the caller's list. Execute passes a temporary, which lives until this
    // call returns, so the pointers must not be kept longer.
    std::vector<const Narrative*> shown;
    for (const Narrative& n : narratives)
      if ((n.form == "485" && print485) || (n.form == "486" && print486)) shown.push_back(&n);
    // Has to come before the drawer is made, because its constructor would already add an empty
    // Form 487 page.
    if (shown.empty()) return;
    FormDrawer f(pdf, "ADDENDUM TO: PLAN OF TREATMENT / MEDICAL UPDATE (Form 487)", head());
    f.Item("Patient's Name", {patientName()});
    for (const Narrative* n : shown)
      f.Item("Item " + (n->item.empty() ? std::string("?") : n->item) + " (Form " + n->form + ")", wrapped(n->text));
  }

  common::TPocPrintRequest& request_;
  CODE4 code_ = 0;
  DATA4 header_ = 0;
  long number_ = 0;
};

}  // namespace

// Shares its codes for a null request and for an unexpected exception with PrintClaim, so
// PrintStatusMessage explains them for both.
std::int32_t PrintPlanOfCare(common::TPocPrintRequest* request) noexcept {
  if (request == nullptr) return kNoRequest;
  try {
    return PocRun(*request).Execute();
  } catch (...) {
    return kUnexpected;
  }
}

}  // namespace outside::claimprint
