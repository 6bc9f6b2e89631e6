// Opening a professional claim for edit as the claim form does: the header
// lock, the backup copy (PreserveClaim1500) and LoadClaim with every child
// row locked, for a claim of 100 and of 2,500 lines (3 payers, an SVD row
// and its "CL" row and the companion rows on every line, attachment pages
// on 20 lines, payer CAS and amount rows, the claim-level paperwork, notes,
// tooth status, names and reference IDs filled). SQLite does the same row
// copy and reads every row of the claim in the same run. Prints the median
// of several runs of each and the ratios.
#include "bench/claimentry/claimentry_support.h"
#include "claims/professional/document/professional_document.h"

namespace {

using namespace claimentry_bench;
namespace doc = claims::professional::document;

std::vector<Row> ClaimRows(long claim, int lines) {
  const std::string n = std::to_string(claim);
  std::vector<Row> rows;
  rows.push_back({"BSCLAIM", {{"CLAIM", n}, {"C_COBIND", "Y"}, {"C_LOB", "MCR"}, {"C_PATLNAME", "Lindqvist"}}});
  for (int p = 1; p <= 3; ++p)
    rows.push_back({"BSCPAYER", {{"CP_CLAIM", n}, {"CP_PAYSEQ", "0" + std::to_string(p)}, {"CP_PAYID", "P" + std::to_string(p)}}});
  for (int l = 1; l <= lines; ++l) {
    const std::string ln = std::to_string(l);
    const bool attached = l <= 20;
    rows.push_back({"BSLINES", {{"CLAIM", n}, {"LINE", ln}, {"L_HCPCS", "99213"}, {"L_UNITS", "1"}, {"L_CHARGES", "120.5"},
                                {"L_ATT_CLI", attached ? "Y" : ""}}});
    rows.push_back({"BSLINESA", {{"CLAIM", n}, {"LINE", ln}, {"LA_OBLIGAC", "80"}}});
    if (attached) rows.push_back({"BSATTACH", {{"CLAIM", n}, {"LINE", ln}, {"A_CLIAIDNO", "12D3456789"}}});
    rows.push_back({"BSLINESC", {{"LC_CLAIM", n}, {"LC_LINE", ln}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "P"}, {"LC_PAIDAMT", "80"}}});
    rows.push_back({"BSCOB", {{"CO_CLAIM", n}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", ln}, {"CO_LNSEQB", "1"}, {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"}, {"CO_AMOUNT", "40.5"}}});
  }
  for (const char* t : {"CP", "CS", "MP", "MS"})
    for (int r = 1; r <= 3; ++r)
      rows.push_back({"BSCOB", {{"CO_CLAIM", n}, {"CO_TYPE", t}, {"CO_LNSEQC", std::to_string(r)}, {"CO_AMOUNT", "5"}}});
  for (int r = 1; r <= 10; ++r)
    rows.push_back({"BSRECRN", {{"RE_CLAIM", n}, {"RE_TYPE", "PWC"}, {"RE_SEQC", std::to_string(r)}, {"RE_PWRTC", "03"}}});
  for (int r = 1; r <= 20; ++r)
    rows.push_back({"BSRECRN", {{"RE_CLAIM", n}, {"RE_TYPE", "NKC"}, {"RE_SEQC", std::to_string(r)}, {"RE_NRTVA", "Note"}}});
  for (int r = 1; r <= 35; ++r)
    rows.push_back({"BSRECRN", {{"RE_CLAIM", n}, {"RE_TYPE", "TSC"}, {"RE_SEQC", std::to_string(r)}, {"RE_TSTNM", "01"}}});
  for (const char* type : {"REFC", "RF2C", "SUPC", "ASTC"})
    rows.push_back({"BSRECNM", {{"NM_CLAIM", n}, {"NM_TYPE", type}, {"NM_LNAME", "Okafor"}}});
  for (const char* type : {"REFC", "RF2C", "FACC", "SUPC", "ASTC"})
    for (int r = 1; r <= 7; ++r)
      rows.push_back({"BSRECID", {{"ID_CLAIM", n}, {"ID_TYPE", type}, {"ID_SEQC", std::to_string(r)}, {"ID_ID", "X"}}});
  return rows;
}

}  // namespace

int main() {
  namespace sets = core::recordsets;
  return RunOpenForEditBench<doc::ProfessionalDocument>(sets::kClaimTables1500, "BSCLAIM", sets::PreserveClaim1500, ClaimRows, 100, 2500);
}
