// Opening an institutional claim for edit as the claim form does: the header
// lock, the backup copy (PreserveClaimUB92) and LoadClaim with every child
// row locked, for a claim of 100 and of 1,000 lines (3 payers, 20 codes, an
// SVD row and its "CL" row on every line, payer CAS and amount rows, the
// claim-level paperwork, notes, names and reference IDs filled). SQLite does
// the same row copy (to the negated number, after deleting the old copy) and
// reads every row of the claim in the same run (journal off, synchronous
// off, 256 MB cache, prepared statements, an index on the claim number of
// every table). Prints the median of several runs of each and the ratios.
#include "bench/claimentry/claimentry_support.h"
#include "claims/institutional/document/institutional_document.h"

namespace {

using namespace claimentry_bench;
namespace doc = claims::institutional::document;

std::vector<Row> ClaimRows(long claim, int lines) {
  const std::string n = std::to_string(claim);
  std::vector<Row> rows;
  rows.push_back({"BCCLAIM", {{"CLAIM", n}, {"C_COBIND", "Y"}, {"C_LOB", "MCR"}, {"C_PATLNAME", "Lindqvist"}}});
  for (int p = 1; p <= 3; ++p)
    rows.push_back({"BCCPAYER", {{"CP_CLAIM", n}, {"CP_PAYSEQ", "0" + std::to_string(p)}, {"CP_PAYID", "P" + std::to_string(p)}}});
  const char* types[] = {"C", "O", "S", "V"};
  for (int c = 0; c < 20; ++c)
    rows.push_back({"BCCCODES", {{"CD_CLAIM", n}, {"CD_TYPE", types[c % 4]}, {"CD_SEQ", "0" + std::to_string(c / 4 + 1)}, {"CD_CODE", "A1"}}});
  for (int l = 1; l <= lines; ++l) {
    const std::string ln = std::to_string(l);
    rows.push_back({"BCLINES", {{"CLAIM", n}, {"LINE", ln}, {"L_REVCD", "0250"}, {"L_HCPCS", "J1234"}, {"L_UNITS", "2"}, {"L_TOTCHGS", "120.5"}}});
    rows.push_back({"BCLINESC", {{"LC_CLAIM", n}, {"LC_LINE", ln}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "P"}, {"LC_PAIDAMT", "80"}}});
    rows.push_back({"BCCOB", {{"CO_CLAIM", n}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", ln}, {"CO_LNSEQB", "1"}, {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"}, {"CO_AMOUNT", "40.5"}}});
  }
  for (const char* t : {"CP", "CS", "MP", "MS"})
    for (int r = 1; r <= 3; ++r)
      rows.push_back({"BCCOB", {{"CO_CLAIM", n}, {"CO_TYPE", t}, {"CO_LNSEQC", std::to_string(r)}, {"CO_AMOUNT", "5"}}});
  for (int r = 1; r <= 10; ++r)
    rows.push_back({"BCRECRN", {{"RE_CLAIM", n}, {"RE_TYPE", "PWC"}, {"RE_SEQC", std::to_string(r)}, {"RE_PWRTC", "03"}}});
  for (int r = 1; r <= 20; ++r)
    rows.push_back({"BCRECRN", {{"RE_CLAIM", n}, {"RE_TYPE", "NKC"}, {"RE_SEQC", std::to_string(r)}, {"RE_NRTVA", "Note"}}});
  for (const char* role : {"OOPC", "RNDC", "REFC"})
    rows.push_back({"BCRECNM", {{"NM_CLAIM", n}, {"NM_TYPE", role}, {"NM_LNAME", "Okafor"}}});
  for (const char* role : {"ATTC", "OPRC", "OTHC", "OOPC", "RNDC", "REFC"})
    for (int r = 1; r <= 7; ++r)
      rows.push_back({"BCRECID", {{"ID_CLAIM", n}, {"ID_TYPE", role}, {"ID_SEQC", std::to_string(r)}, {"ID_ID", "X"}}});
  return rows;
}

}  // namespace

int main() {
  namespace sets = core::recordsets;
  return RunOpenForEditBench<doc::InstitutionalDocument>(sets::kClaimTablesUB92, "BCCLAIM", sets::PreserveClaimUB92, ClaimRows, 100, 1000);
}
