/*
 * Prints one claim as a data sheet: its text is gathered line by line from the claim's tables,
 * turned into a PDF and published. PrintClaim guards the entry and hands the request to a Run,
 * whose Execute finds the header, chooses the payer by the print code and lets the sheet methods
 * append to one list of lines. The tables are reached through the caller's database session, and
 * the header has to stay on the found record until the head is written. Failures come back as
 * numbers, which PrintStatusMessage turns into text for the plan of care run too.
 */
#include "outside/claimprint/claim_print_library.h"

#include <algorithm>
#include <string>
#include <vector>

#include "libs/prepcore/prepare_table.h"
#include "outside/claimprint/poc_print_library.h"
#include "outside/claimprint/print_output.h"
#include "outside/claimprint/text_pdf.h"
#include "platform/delphi/number_text.h"
#include "platform/paths/paths.h"

namespace outside::claimprint {
namespace {

constexpr std::int32_t kDone = 0;
constexpr std::int32_t kPayerNotOnClaim = 17;

struct Payer {
  std::string sequence, id, lob, name;
};

std::string field(CODE4 code, DATA4 data, const char* name) {
  return prepcore::GetFieldText(prepcore::BindField(code, data, name));
}

std::string dateText(const std::string& stored) { return StoredDateText(stored); }

// A field the table lacks prints as 0.00. The part of the pattern after the semicolon is for
// negative amounts, so 1234.5 gives 1,234.50 and -1234.5 gives (1,234.50).
std::string amountText(CODE4 code, DATA4 data, const char* name) {
  const FIELD4 f = prepcore::BindField(code, data, name);
  return platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", f != 0 ? f4double(f) : 0.0);
}

// The print code holds two choices at once: the pair it falls in picks the payer (up to 1, 2 and
// 3, 4 and 5), and odd or even picks the print method. Code 3 is thus alternate payer 1 with the
// complete claim image. The same split is made in pickPayer and sheetHead, so the three must
// change together.
const char* payerWord(int code) {
  if (code <= 1) return "Submission payer";
  return code <= 3 ? "Alternate payer 1" : "Alternate payer 2";
}

class Run {
 public:
  Run(const PrintKind& kind, common::TClaimPrintRequest& request, bool attachments)
      : kind_(kind), request_(request), attachments_(attachments) {}

  std::int32_t Execute() {
    const int code = request_.PrintCode;
    // Refused before the session handle is taken, so a bad code leaves the caller's session
    // untouched.
    if (code > 5) return kBadCode;
    code_ = static_cast<CODE4>(static_cast<std::int32_t>(request_.Head.CodeBaseHandle));
    const std::string dataDir = platform::folderPath(request_.Head.DataDir.Get());
    const long claim = request_.ClaimNumber;
    prepcore::PrepareTableSet tables;
    std::vector<std::string> lines;
    try {
      const auto header = prepcore::OpenPrepareTable(code_, dataDir, kind_.HeaderTable, "C_CLAIM", tables).data;
      // The seek also leaves the header on the claim's record, which the payer ID and the sheet
      // head are read from later. Any nonzero result means no exact match.
      if (d4seekDouble(header, static_cast<double>(claim)) != 0) return finish(kNoClaim);
      const auto payers = prepcore::OpenPrepareTable(code_, dataDir, kind_.PayerTable, "CP_CLAIM", tables).data;
      const auto claimLines = prepcore::OpenPrepareTable(code_, dataDir, kind_.LineTable, "L_CLAIM", tables).data;
      std::vector<Payer> rows = readPayers(payers, claim);
      const std::string submissionId = field(code_, header, "C_PAYER_I");
      Payer chosen;
      if (!pickPayer(rows, submissionId, code, chosen)) return finish(kPayerNotOnClaim);
      sheetHead(header, claim, chosen, code, lines);
      sheetLines(claimLines, claim, lines);
      // A kind without an attachment table carries an empty name and skips this part, although the
      // title and the file name still mention attachments.
      if (attachments_ && kind_.AttachmentTable[0] != '\0') {
        const auto att = prepcore::OpenPrepareTable(code_, dataDir, kind_.AttachmentTable, "L_CLAIM", tables).data;
        sheetAttachments(att, claim, lines);
      }
    } catch (const prepcore::PrepareAbort&) {
      return finish(kNoTables);
    }
    // By now all the text is in lines, so the tables need not stay open while the PDF is written.
    tables.CloseAll();
    return finish(writeSheet(claim, code, lines));
  }

 private:
  // Clears the error code in the caller's CodeBase session, since a code left behind by a failed
  // open or seek would otherwise meet the caller's next database call.
  std::int32_t finish(std::int32_t result) {
    code4errorCode(code_, 0);
    return result;
  }

  // The seek lands on the first row of the claim, and skipping follows the tag order, so the
  // claim's rows lie together and the first other claim number ends the loop. A claim without
  // payers gives an empty list.
  std::vector<Payer> readPayers(DATA4 payers, long claim) {
    std::vector<Payer> rows;
    for (int rc = d4seekDouble(payers, static_cast<double>(claim)); rc == 0 && d4eof(payers) == 0;
         rc = d4skip(payers, 1)) {
      if (static_cast<long>(f4double(prepcore::BindField(code_, payers, "CP_CLAIM"))) != claim) break;
      rows.push_back({field(code_, payers, "CP_PAYSEQ"), field(code_, payers, "CP_PAYID"),
                      field(code_, payers, "CP_PAYLOB"), field(code_, payers, "CP_PAYNAME")});
    }
    // Sequences are compared as text, and the stable sort leaves rows with the same sequence in
    // the order they were read.
    std::stable_sort(rows.begin(), rows.end(), [](const Payer& a, const Payer& b) { return a.sequence < b.sequence; });
    return rows;
  }

  // The submission payer is the row of the claim's payer ID (else its first
  // row); the alternates are the other rows in payer sequence.
  static bool pickPayer(const std::vector<Payer>& rows, const std::string& submissionId, int code, Payer& chosen) {
    // The size of the list stands for not found, which lets the later checks use one comparison.
    std::size_t submission = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].id == submissionId) {
        submission = i;
        break;
      }
    if (submission == rows.size() && !rows.empty()) submission = 0;
    // The submission payer can be printed even when the claim has no payer rows: the sheet then
    // shows just the ID from the header. An alternate has no such fallback.
    if (code <= 1) {
      chosen = submission < rows.size() ? rows[submission] : Payer{"", submissionId, "", ""};
      return true;
    }
    std::vector<Payer> others;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (i != submission) others.push_back(rows[i]);
    // With rows A, B, C and B as the submission payer, the others are A and C: codes 2 and 3 take
    // A, codes 4 and 5 take C. With only A and B, codes 4 and 5 find no second alternate and the
    // run ends with 17.
    const std::size_t wanted = code <= 3 ? 0 : 1;
    if (wanted >= others.size()) return false;
    chosen = others[wanted];
    return true;
  }

  // Reads the header record that Execute's seek left current, so nothing may move that table
  // before this runs.
  void sheetHead(DATA4 header, long claim, const Payer& payer, int code, std::vector<std::string>& lines) {
    const std::string kindWord = kind_.Institutional ? "Institutional" : "Professional";
    lines.push_back(kindWord + " Claim Data Sheet" + (attachments_ ? " - Claim Attachments" : ""));
    lines.push_back("");
    lines.push_back("Claim:         " + std::to_string(claim) + "    PCN: " + field(code_, header, "C_PCN"));
    lines.push_back("Patient:       " + field(code_, header, "C_PATLNAME") + ", " + field(code_, header, "C_PATFNAME") +
                    " " + field(code_, header, "C_PATINIT"));
    lines.push_back("LOB:           " + field(code_, header, "C_LOB") +
                    (kind_.Institutional ? "    TOB: " + field(code_, header, "C_TOB") : std::string()));
    lines.push_back("Service from:  " + dateText(field(code_, header, "C_SERVFROM")));
    lines.push_back("Total charges: " + amountText(code_, header, "C_TOTCHGS"));
    lines.push_back("Printed for:   " + std::string(payerWord(code)));
    lines.push_back("Payer:         " + payer.id + (payer.lob.empty() ? "" : " (" + payer.lob + ")") +
                    (payer.name.empty() ? "" : " " + payer.name));
    lines.push_back(std::string("Method:        ") +
                    (code % 2 == 1 ? "Complete claim image" : "Pre-printed claim forms") +
                    (request_.Preview != 0 ? " (preview)" : ""));
    // Two numbers are packed into one: the remainder by 32768 is the position and the quotient is
    // the total. 163843 is 5 * 32768 + 3 and prints as 3 of 5.
    const std::int32_t sequence = request_.ClaimSequence;
    lines.push_back("Form version:  " + std::to_string(static_cast<std::int32_t>(request_.FormVersion)) +
                    "    Sequence: " + std::to_string(sequence % 32768) + " of " + std::to_string(sequence / 32768));
    const std::string printer = request_.PrinterName.Get();
    lines.push_back("Printer:       " + (printer.empty() ? std::string("default printer") : printer));
    lines.push_back("");
  }

  void sheetLines(DATA4 table, long claim, std::vector<std::string>& lines) {
    lines.push_back("Lines:");
    int count = 0;
    // Walks the claim's rows the way readPayers does, but keeps the tag order, without sorting.
    for (int rc = d4seekDouble(table, static_cast<double>(claim)); rc == 0 && d4eof(table) == 0;
         rc = d4skip(table, 1)) {
      if (static_cast<long>(f4double(prepcore::BindField(code_, table, "CLAIM"))) != claim) break;
      ++count;
      std::string line = "  " + field(code_, table, "LINE");
      if (kind_.Institutional) {
        line += "  " + field(code_, table, "L_REVCD") + "  " + field(code_, table, "L_HCPCS") + "  " +
                dateText(field(code_, table, "L_SERVDATE")) + "  " + amountText(code_, table, "L_TOTCHGS");
      } else {
        line += "  " + dateText(field(code_, table, "L_FROM")) + "  " + field(code_, table, "L_HCPCS") + "  " +
                amountText(code_, table, "L_CHARGES");
      }
      lines.push_back(line);
    }
    if (count == 0) lines.push_back("  (no lines)");
  }

  void sheetAttachments(DATA4 table, long claim, std::vector<std::string>& lines) {
    lines.push_back("");
    lines.push_back("Attachments:");
    int count = 0;
    for (int rc = d4seekDouble(table, static_cast<double>(claim)); rc == 0 && d4eof(table) == 0;
         rc = d4skip(table, 1)) {
      if (static_cast<long>(f4double(prepcore::BindField(code_, table, "CLAIM"))) != claim) break;
      ++count;
      std::string line = "  Line " + field(code_, table, "LINE") + ":";
      // CodeBase numbers fields from 1. Going through the table's own field list prints each
      // filled field under its name, so a column added to the table shows up without a change
      // here.
      for (int j = 1; j <= d4numFields(table); ++j) {
        const FIELD4 f = d4fieldJ(table, j);
        const std::string name = f4name(f);
        if (name == "CLAIM" || name == "LINE") continue;
        const std::string value = prepcore::GetFieldText(f);
        if (!value.empty()) line += " " + name + "=" + value;
      }
      lines.push_back(line);
    }
    if (count == 0) lines.push_back("  (no attachments)");
  }

  std::int32_t writeSheet(long claim, int code, const std::vector<std::string>& lines) {
    PrintedFile file;
    file.installDir = request_.Head.InstallDir.Get();
    // The name is built from kind, claim, print code and attachments, as in
    // UB92-1234-2-ATTACH.pdf, so runs that differ in one of these do not share a file name.
    file.name = std::string(kind_.Word) + "-" + std::to_string(claim) + "-" + std::to_string(code) +
                (attachments_ ? "-ATTACH" : "") + ".pdf";
    file.logLine = "sequence " + std::to_string(static_cast<std::int32_t>(request_.ClaimSequence));
    file.preview = request_.Preview != 0;
    file.reader = request_.AcrobatExePath.Get();
    return PublishPrintedFile(file, TextPdf(lines)) ? kDone : kNoSheet;
  }

  // Kind and request are held by reference and have to outlive the Run; PrintClaim uses the Run up
  // within a single statement.
  const PrintKind& kind_;
  common::TClaimPrintRequest& request_;
  bool attachments_;
  CODE4 code_ = 0;
};

}  // namespace

std::int32_t PrintClaim(const PrintKind& kind, common::TClaimPrintRequest* request, bool attachments) noexcept {
  if (request == nullptr) return kNoRequest;
  // An exception leaving a noexcept function would end the process, so whatever Execute does not
  // handle becomes code 99 here.
  try {
    return Run(kind, *request, attachments).Execute();
  } catch (...) {
    return kUnexpected;
  }
}

// Covers the codes of both print runs, so a new code in either needs a number of its own and a
// case here; an unlisted one, 99 included, gets the default text.
const char* PrintStatusMessage(std::int32_t code) noexcept {
  switch (code) {
    case kDone: return "Claim printed";
    case kPayerNotOnClaim: return "The requested payer is not on the claim";
    case kNoRequest: return "No print request was given";
    case kNoTables: return "The claim tables could not be opened";
    case kNoClaim: return "The claim was not found";
    case kNoSheet: return "The claim sheet could not be written";
    case kBadCode: return "Unknown print method and payer code";
    case kNoPlanOfCare: return "The plan of care was not found";
    case kNoPocTables: return "The plan of care tables could not be opened";
    case kNoForm486: return "Form 486 was asked for, but the plan of care has no medical update";
    case kNoPocDocument: return "The plan of care document could not be written";
    case kBadForms: return "Unknown choice of forms to print";
    default: return "Unexpected error in the claim print library";
  }
}

}  // namespace outside::claimprint
