/*
 * Holds the process table's layout as constant arrays, picks table names by claim type and
 * classifies a request's information source. The arrays live as long as the program, so callers
 * may keep the returned pointers.
 */
#include "eligibility/library/process_table.h"

#include "common/text_util.h"

namespace eligibility {
namespace {

// The tag expression below refers to these fields by name and cuts them by width, so renaming or
// resizing one means checking the key as well. The null entry must stay last, as it marks the end.
const FIELD4INFO kFields[] = {
    {"E_SORT", 'C', 3, 0},     {"E_REQTYPE", 'C', 2, 0},   {"E_TRNTYPE", 'C', 2, 0},   {"E_LOB", 'C', 3, 0},
    {"E_ISIDCD", 'C', 3, 0},   {"E_ISIDQ01", 'C', 2, 0},   {"E_ISID01", 'C', 30, 0},   {"ISPAYER", 'L', 1, 0},
    {"E_IRID01", 'C', 15, 0},  {"E_IRIDSEQ", 'N', 8, 0},   {"E_PCN", 'C', 20, 0},      {"E_RECNO", 'N', 8, 0},
    {"E_REQNUM", 'N', 10, 0},  {"E_TRACENO", 'C', 20, 0},  {"E_LOCATION", 'C', 2, 0},  {"E_STATUS", 'C', 3, 0},
    {"E_PTLNAME", 'C', 35, 0}, {"E_PTFNAME", 'C', 25, 0},  {"E_PTMI", 'C', 1, 0},      {"E_PTDOB", 'D', 8, 0},
    {"E_PTGEN", 'C', 1, 0},    {"E_SERVFROM", 'D', 8, 0},  {"E_SERVTHRU", 'D', 8, 0},  {"E_SBLNAME", 'C', 35, 0},
    {"E_SBFNAME", 'C', 25, 0}, {"E_SBMI", 'C', 1, 0},      {"E_SBID01", 'C', 30, 0},   {"E_PROCDATE", 'D', 8, 0},
    {"REQDATE", 'D', 8, 0},    {"LOCKED", 'L', 1, 0},      {"SERIAL", 'C', 6, 0},      {"REQUESTED", 'L', 1, 0},
    {"SUBBRK", 'N', 8, 0},     {"PRVBRK", 'N', 8, 0},      {"REPORT", 'C', 20, 0},     {"ERRCODE", 'N', 8, 0},
    {"ERRTEXT", 'C', 128, 0},  {nullptr, 0, 0, 0},
};

// A dBASE IV key holds at most 100 characters: the PCN ends the key with
// its first 18, which brings it to exactly that length.
const TAG4INFO kTags[] = {
    {"ELIST",
     "E_SORT+E_LOB+LEFT(E_ISID01,9)+LEFT(E_IRID01,15)+STR(E_IRIDSEQ,8,0)+E_REQTYPE+E_TRNTYPE+LEFT(E_SBLNAME,10)+"
     "LEFT(E_SBID01,15)+LEFT(E_PTLNAME,10)+LEFT(E_PTFNAME,5)+LEFT(E_PCN,18)",
     nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

}  // namespace

const FIELD4INFO* EligibilityProcessFields() { return kFields; }
const TAG4INFO* EligibilityProcessTags() { return kTags; }

// True selects the "BC" names and false the "BS" names, here and in the next two functions; using
// one flag for all three keeps the tables of a claim type together.
const char* EligibilityProcessTableName(bool institutional) { return institutional ? "BCELIGPR" : "BSELIGPR"; }
const char* EligibilityRequestTableName(bool institutional) { return institutional ? "BCELGRQ" : "BSELGRQ"; }
const char* EligibilityRequestLinesTableName(bool institutional) { return institutional ? "BCELGRQL" : "BSELGRQL"; }

bool IsPayerInformationSource(std::string_view entityCode, std::string_view qualifier) {
  // Trimming comes first, so a field stored as blanks counts as empty. Both parts must pass: "PR"
  // with "PI" or with blanks is a payer, while "PR" with "XX" or "1P" with "PI" is not.
  const std::string_view code = common::TrimView(entityCode), q = common::TrimView(qualifier);
  return (code.empty() || code == "PR") && (q.empty() || q == "PI" || q == "NI");
}

}  // namespace eligibility
