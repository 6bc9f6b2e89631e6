/*
 * Turns the lines of one roster into claims in the prepare tables, or leaves none behind when a
 * line is rejected or a step fails. GenerateRosterClaims makes a Run whose Execute first takes
 * back claims of dead runs, then loads the known claim keys, header, provider and payer, and then
 * builds, checks and saves one claim per line. Each claim number goes into a journal before its
 * rows are written, so an interrupted run can be reversed later. The methods share the table
 * handles, their selected tags and the CodeBase session's error code, which is why positions are
 * restored and errors reset between steps.
 */
#include "libs/roster/claim_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/dated_rules.h"
#include "common/npi_check.h"
#include "common/rwt_ini_file.h"
#include "common/system_counters.h"
#include "common/text_util.h"
#include "libs/prepcore/prepare_table.h"
#include "libs/roster/claim_building.h"
#include "libs/roster/run_journal.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace roster {

namespace {

// The function-local static gives one hook shared by all runs in the process, created on first
// use.
RosterWriteFaultHook& faultHook() {
  static RosterWriteFaultHook hook;
  return hook;
}

// With no hook set every step goes ahead. A hook that returns false makes the caller act as if the
// database call itself had failed, so the reversal paths can be exercised.
bool stepAllowed(std::string_view step, std::string_view table) {
  const auto& hook = faultHook();
  return !hook || hook(step, table);
}

std::string text(DATA4 d, const char* name) { return prepcore::GetFieldText(d4field(d, name)); }

bool hasField(DATA4 d, const char* name) { return d4fieldNumber(d, name) > 0; }

// Gives 0 for text that is not eight characters long or is no real date, so 0 means no date to the
// callers. "20240131" splits into 2024, 1 and 31.
TDateTime dateOf(DATA4 d, const char* name) {
  const std::string t = text(d, name);
  if (t.size() != 8) return 0;
  const int y = std::atoi(t.substr(0, 4).c_str());
  const int m = std::atoi(t.substr(4, 2).c_str());
  const int dd = std::atoi(t.substr(6, 2).c_str());
  return platform::delphi::TryEncodeDate(y, m, dd).value_or(0);
}

// A missing field reads as 0, so a caller cannot tell it from a stored zero.
double numberOf(DATA4 d, const char* name) {
  const FIELD4 f = d4field(d, name);
  return f != 0 ? f4double(f) : 0;
}

// Formats to whole cents, so two totals that differ only in floating-point noise give the same
// duplicate key. 1234.5 becomes 123450 cents, then "1234", then "1,234.50"; -1234.5 becomes
// "(1,234.50)".
std::string totalText(double amount) {
  // "#,##0.00;(#,##0.00)"
  const long long cents = std::llround(std::fabs(amount) * 100);
  std::string whole = std::to_string(cents / 100);
  // Works from the right in groups of three and stops before position 0, so "123456" becomes
  // "123,456" with no leading comma.
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
  char frac[4];
  std::snprintf(frac, sizeof frac, "%02lld", cents % 100);
  std::string t = whole + "." + frac;
  // A negative amount that rounds to zero cents gets no brackets: -0.001 gives "0.00", the same
  // text as 0.
  return amount < 0 && cents != 0 ? "(" + t + ")" : t;
}

// The duplicate check's key: its eight fields joined.
std::string duplicateKey(const std::string& lob, const std::string& payer, const std::string& prov,
                         const std::string& pcn, const std::string& from, const std::string& thru, double total,
                         long lines) {
  std::string key;
  for (const std::string* part : {&lob, &payer, &prov, &pcn, &from, &thru}) {
    key += *part;
    // The separator keeps neighbouring fields apart: without it "AB" followed by "C" would give
    // the same key as "A" followed by "BC".
    key += '\x1f';
  }
  return key + totalText(total) + '\x1f' + std::to_string(lines);
}

// Amounts are summed as whole ten-thousandths, so adding many claims does not build up
// floating-point error. 12.34 becomes 123400, and Execute divides by 10000 when it hands the sums
// back.
std::int64_t units(double amount) { return std::llround(amount * 10000); }

// Holds the state of one run and is used once: the counters, the duplicate keys and the list of
// claim numbers are never cleared for a second pass. It keeps a reference to the request, which
// must outlive it.
class Run {
 public:
  Run(TRosterClaimsRequest& request, RosterStatusCallback callback) : request_(request), callback_(callback) {}

  int Execute();
  // Only the recovery of the runs that died: no roster is generated.
  int RecoverOnly();

 private:
  // Takes back what dead runs left; false when a journal stays.
  bool recoverAbandonedRuns();
  struct Table {
    DATA4 data = 0;
  };

  // The amounts are copied in ten-thousandths, without the division applied to the request's
  // fields. The callback gets a pointer to a member, so the pointer is good only while the Run
  // exists.
  void report(const std::string& message) {
    status_.Message.Set(message);
    status_.LinesFound = found_;
    status_.ClaimsGenerated = generated_;
    status_.AmountGenerated = generatedAmount_;
    status_.LinesRejected = rejected_;
    status_.AmountRejected = rejectedAmount_;
    callback_(&status_);
  }
  // CodeBase calls refuse to work while the session holds a negative error code. Clearing it lets
  // the next step, above all a deletion that undoes work, run after a failure.
  void resetError() { code4errorCode(session_, 0); }

  bool openTables();
  bool readSubmitter();
  bool buildValidationList();
  long countLines(long number);
  bool loadHeader();
  bool checkProvider();
  bool loadPayer();
  void decideCentralFlu();
  std::vector<std::pair<long, long>> lineRows();
  void readLine(TRosterLineInfoRecord& line);
  int generateLineClaim(TRosterLineInfoRecord& line);
  int saveClaim(RosterClaim& claim);
  bool writeRow(const ClaimRow& row, long number);
  bool deleteKeyRows(DATA4 d, long number);
  bool deleteClaim(long number, bool headerToo);
  ClaimReversal reverseClaim(long number, TDateTime runDate, bool headerToo);
  bool reverse();
  std::optional<bool> rosterMarked(const AbandonedRun& run);
  void reportLeftClaims(const AbandonedRun& run, const std::vector<long>& left, bool rerun);
  bool updateHeader();
  DATA4 rosterTable(bool& own);

  TRosterClaimsRequest& request_;
  RosterStatusCallback callback_;
  TRosterStatusInfo status_{};
  CODE4 session_ = 0;
  std::string dataDir_, installDir_;
  TDateTime runTime_ = 0, runDate_ = 0;
  int rosterNumber_ = 0;
  RosterClaimContext ctx_;
  common::TIcdVersionControlList icdRules_;
  prepcore::PrepareTableSet tables_;
  // names_ and ids_ stay 0 when their optional tables are not in use; writeRow and deleteKeyRows
  // treat a 0 handle as nothing to do.
  DATA4 claims_ = 0, payers_ = 0, lines_ = 0, linesA_ = 0, names_ = 0, ids_ = 0, rosterLines_ = 0;
  TRosterClaimRecord header_;
  TProviderInfo provider_;
  TPayerInfo payer_;
  // Starts with the keys of the existing claims and grows with each claim this run accepts, so it
  // also catches two equal lines within one roster.
  std::unordered_set<std::string> duplicates_;
  // Every number taken is kept here, even one whose save failed, because reverse() and the
  // header's claim count in the journal both work per number taken.
  std::vector<long> generatedNumbers_;
  RunJournal journal_;
  int found_ = 0, generated_ = 0, rejected_ = 0;
  std::int64_t generatedAmount_ = 0, rejectedAmount_ = 0;
  // A single rejected line sets this, and Execute then reverses the claims of the whole roster.
  bool rejectFlag_ = false;
  // Set when the header was written but could not be unlocked or closed: the claims stay, yet the
  // run returns kRosterCloseFailed.
  bool headerReleaseFailed_ = false;
  // A dead run of this roster left claims behind: its lines are not billed again.
  bool earlierRunLeftClaims_ = false;
};

// Opens the tables that stay open for the whole run. On false some may already be open, so the
// caller still has to call tables_.CloseAll().
bool Run::openTables() {
  try {
    claims_ = prepcore::OpenPrepareTable(session_, dataDir_, "BSCLAIM", "CL_ONLY", tables_).data;
    payers_ = prepcore::OpenPrepareTable(session_, dataDir_, "BSCPAYER", "CP_CLAIM", tables_).data;
    lines_ = prepcore::OpenPrepareTable(session_, dataDir_, "BSLINES", "L_CLAIM", tables_).data;
    linesA_ = prepcore::OpenPrepareTable(session_, dataDir_, "BSLINESA", "L_CLAIM", tables_).data;
    // claims_ must be open before this test, since its structure decides whether the separate name
    // table is needed.
    ctx_.RefNamesInUse = prepcore::PrepareTableExists(dataDir_, "BSRECNM") && !hasField(claims_, "C_REFLNAME");
    if (ctx_.RefNamesInUse) names_ = prepcore::OpenPrepareTable(session_, dataDir_, "BSRECNM", "NM_CLAIM", tables_).data;
    ctx_.RefIdsInUse = prepcore::PrepareTableExists(dataDir_, "BSRECID");
    if (ctx_.RefIdsInUse) ids_ = prepcore::OpenPrepareTable(session_, dataDir_, "BSRECID", "ID_CLAIM", tables_).data;
    rosterLines_ = prepcore::OpenPrepareTable(session_, dataDir_, "BSROSTLN", "RL_ROSTER", tables_).data;
    ctx_.PayerHasPriAut = hasField(payers_, "CP_PRIAUT");
    ctx_.PayerHasPriAtp = hasField(payers_, "CP_PRIATP");
    return readSubmitter();
  } catch (const prepcore::PrepareAbort&) {
    return false;
  }
}

bool Run::readSubmitter() {
  prepcore::PrepareTableSet submit;
  const DATA4 d = prepcore::OpenPrepareTable(session_, dataDir_, "SUBMIT", "BY_TYLOBPY", submit).data;
  // The seek needs the full key width, so the "1" is followed by twelve blanks. When no such
  // record exists SInter stays empty and that is not an error; only a failed close is.
  const std::string key = "1" + std::string(12, ' ');
  if (d4seek(d, key.c_str()) == 0) ctx_.SInter = common::TrimAndCutText(text(d, "S_INTER"), 5);
  return submit.CloseAll();
}

// Moves the position of lines_ but not of claims_, so buildValidationList can call it for each
// claim in the middle of its walk.
long Run::countLines(long number) {
  long count = 0;
  for (int r = d4seekDouble(lines_, number); r == 0; r = d4seekNextDouble(lines_, number))
    if (!d4deleted(lines_)) ++count;
  return count;
}

// Loads the keys of the claims already in the list so that generateLineClaim can find a duplicate
// with one set lookup instead of a table search per line.
bool Run::buildValidationList() {
  // Fields are bound once: the walk covers the whole claim list.
  const auto bind = [&](const char* name) { return prepcore::BindField(session_, claims_, name); };
  const FIELD4 status = bind("STATUS"), claim = bind("CLAIM"), lob = bind("C_LOB"), payer = bind("C_PAYER_I"),
               prov = bind("C_BILLPROV"), pcn = bind("C_PCN"), from = bind("C_SERVFROM"), thru = bind("C_SERVTHRU"),
               total = bind("C_TOTCHGS");
  using prepcore::GetFieldText;
  for (int r = d4top(claims_); r == 0; r = d4skip(claims_, 1)) {
    // Claims with this status are left out, so a line may be billed again after its earlier claim
    // was given it.
    if (GetFieldText(status) == "DEL") continue;
    const long number = claim != 0 ? f4long(claim) : 0;
    // The parts must come in the same order and form as in generateLineClaim, or equal claims
    // would no longer match.
    duplicates_.insert(duplicateKey(GetFieldText(lob), GetFieldText(payer), GetFieldText(prov), GetFieldText(pcn),
                                    GetFieldText(from), GetFieldText(thru), total != 0 ? f4double(total) : 0,
                                    countLines(number)));
  }
  // An error during the walk or the line counts may have cut the list short. It fails the run,
  // because a missing key would let a duplicate claim through.
  return code4errorCode(session_, -5) >= 0;
}

// The caller's roster handle when it is one of this session's BSROSTER
// handles, else a clone of an open one, else the table from its file.
DATA4 Run::rosterTable(bool& own) {
  own = false;
  const long handle = request_.RosterTableHandle;
  if (handle != 0 && code4data(session_, "BSROSTER") != 0) {
    const char* alias = d4alias(static_cast<DATA4>(handle));
    if (alias != nullptr && common::CompareTextAscii(alias, "BSROSTER") == 0) return static_cast<DATA4>(handle);
  }
  // A handle of 0 with own set tells loadHeader and updateHeader to open BSROSTER themselves and
  // to close it afterwards.
  own = true;
  return 0;
}

// Copies the roster record into header_. The table may be the caller's own open handle, so its tag
// and record position are noted first and put back at the end.
bool Run::loadHeader() {
  bool callers = false;
  prepcore::PrepareTableSet set;
  DATA4 d = rosterTable(callers);
  // rosterTable reports whether the table is ours; the flag is turned round here so that it means
  // the handle belongs to the caller.
  callers = !callers;
  long callerRec = 0;
  TAG4 callerTag = 0;
  try {
    if (callers) {
      callerRec = d4recNo(d);
      callerTag = d4tagSelected(d);
      const TAG4 t = d4tag(d, "R_ROSTER");
      // Nothing has been moved on the caller's table yet, so there is nothing to put back.
      if (t == 0) return false;
      d4tagSelect(d, t);
    } else {
      d = prepcore::OpenPrepareTable(session_, dataDir_, "BSROSTER", "R_ROSTER", set).data;
    }
  } catch (const prepcore::PrepareAbort&) {
    return false;
  }
  const bool found = d4seekDouble(d, rosterNumber_) == 0;
  if (found) {
    TRosterClaimRecord& h = header_;
    h.Roster = static_cast<int>(numberOf(d, "R_ROSTER"));
    h.Clerk = text(d, "R_CLERK");
    // The run's own date is used, not one from the record: reverseClaim later compares a claim's
    // entry date with this same day.
    h.RunDate = runDate_;
    h.PayerID = text(d, "R_PAYERID");
    h.PayerLob = text(d, "R_PAYERLOB");
    h.ProvID = text(d, "R_PROVID");
    h.ProvSeq = static_cast<int>(numberOf(d, "R_PROVSEQ"));
    h.ProvType = text(d, "R_PROVTYPE");
    h.ProvPayer = text(d, "R_PROVPAYR");
    h.ProvGroupSeq = static_cast<int>(numberOf(d, "R_PROVGSQ"));
    h.Pos = text(d, "R_POS");
    h.ServiceDate = dateOf(d, "R_SERVDATE");
    h.Type = text(d, "R_TYPE");
    h.Hcpcs = text(d, "R_HCPCS");
    h.RefNPI = text(d, "R_REFNPI");
    h.Upin = text(d, "R_UPIN");
    h.IdTp = text(d, "R_IDTP");
    // One field stands for its whole group: a table structure without R_REFLNAME leaves all seven
    // values empty. The facility groups below work the same way.
    if (hasField(d, "R_REFLNAME")) {
      h.RefLName = text(d, "R_REFLNAME");
      h.RefFName = text(d, "R_REFFNAME");
      h.RefMI = text(d, "R_REFMI");
      h.RefSx = text(d, "R_REFSX");
      h.RefState = text(d, "R_REFSTATE");
      h.RefTaxID = text(d, "R_REFTAXID");
      h.RefTaxTp = text(d, "R_REFTAXTP");
    }
    h.Vaccine = numberOf(d, "R_VACCINE");
    h.Admin = numberOf(d, "R_ADMIN");
    h.FacNPI = text(d, "R_FACNPI");
    if (hasField(d, "R_FACNAME")) {
      h.FacID = text(d, "R_FACID");
      h.FacName = text(d, "R_FACNAME");
      h.FacAdd1 = text(d, "R_FACADD1");
      h.FacAdd2 = text(d, "R_FACADD2");
      h.FacCity = text(d, "R_FACCITY");
    }
    if (hasField(d, "R_FACIDTP")) {
      h.FacIdTp = text(d, "R_FACIDTP");
      h.FacTp = text(d, "R_FACTP");
      h.FacTaxID = text(d, "R_FACTAXID");
      h.FacTaxTp = text(d, "R_FACTAXTP");
    }
    h.FacSt = text(d, "R_FACST");
    h.FacZip = text(d, "R_FACZIP");
    h.ProcDsc = text(d, "R_PROCDSC");
  }
  if (callers) {
    d4tagSelect(d, callerTag);
    // The saved position is used only when it names a real record. A table of 10 records that
    // stood past its end at 11 is not moved there.
    if (callerRec > 0 && callerRec <= d4recCount(d)) d4go(d, callerRec);
  }
  set.CloseAll();
  resetError();
  return found;
}

// Only type "I" rosters can be marked. Without the prompt the configured default decides; with it,
// the default only preselects a button, and any answer other than yes counts as no.
void Run::decideCentralFlu() {
  header_.CentralFluBiller = false;
  if (header_.Type != "I") return;
  const auto& s = ctx_.Settings;
  if (!s.NeedsCentralFluBillerPrompt) {
    header_.CentralFluBiller = s.CentralFluBillerDefault;
    return;
  }
  const auto answer = platform::currentInteraction().confirm(
      "Is this a Central Flu Biller roster?", platform::MessageKind::confirmation, platform::kYesNo,
      s.CentralFluBillerDefault ? platform::Button::yes : platform::Button::no, "Central Flu Biller Designation");
  header_.CentralFluBiller = answer == platform::ModalResult::yes;
}

// Loads the billing provider and confirms that the record found by sequence number still carries
// the ID, LOB and payer the roster names. For type "I" the group record bills and the individual's
// record is checked as well, so both must match.
bool Run::checkProvider() {
  prepcore::PrepareTableSet set;
  try {
    const DATA4 d = prepcore::OpenPrepareTable(session_, dataDir_, "BSPROV", "P_RECSEQ", set).data;
    const bool individual = header_.ProvType == "I";
    // For an individual this seeks the group first; the individual's own ProvSeq is looked up
    // further down.
    const int seq = individual ? header_.ProvGroupSeq : header_.ProvSeq;
    if (d4seekDouble(d, seq) != 0) return false;
    TProviderInfo& p = provider_;
    p.RecSeq = static_cast<int>(numberOf(d, "P_RECSEQ"));
    p.Type = text(d, "P_TYPE");
    p.ID = text(d, "P_ID");
    p.IdTp = text(d, "P_IDTP");
    p.Lob = text(d, "P_ID_LOB");
    p.PayerID = text(d, "P_ID_PAYER");
    p.GrpNum = text(d, "P_GRPNUM");
    p.NPI = text(d, "P_NPI");
    // A number that fails the check is dropped rather than refusing the provider, so the claim is
    // built with an empty NPI.
    if (!common::IsValidNPI(p.NPI)) p.NPI.clear();
    p.FedTaxID = text(d, "P_FEDTAXID");
    p.FedTaxTp = text(d, "P_FEDTAXTP");
    p.Assigned = text(d, "P_ASSIGNED");
    p.SigInd = text(d, "P_SIGIND");
    p.SigDate = dateOf(d, "P_SIGDATE");
    // A provider record without a payer fits every payer; one with a payer must match the
    // roster's.
    const auto payerOk = [&](const std::string& payer) { return payer.empty() || payer == header_.ProvPayer; };
    bool ok;
    if (!individual) {
      ok = common::CompareTextAscii(p.ID, header_.ProvID) == 0 && p.Lob == header_.PayerLob && payerOk(p.PayerID);
    } else {
      // This moves the same table to another record, so the group's values have to be copied into
      // provider_ before it.
      if (d4seekDouble(d, header_.ProvSeq) != 0) return false;
      p.IndRecSeq = static_cast<int>(numberOf(d, "P_RECSEQ"));
      p.IndType = text(d, "P_TYPE");
      p.IndID = text(d, "P_ID");
      p.IndLob = text(d, "P_ID_LOB");
      p.IndPayerID = text(d, "P_ID_PAYER");
      ok = common::CompareTextAscii(p.IndID, header_.ProvID) == 0 && p.Lob == header_.PayerLob &&
           p.IndLob == header_.PayerLob && payerOk(p.PayerID) && payerOk(p.IndPayerID);
    }
    return ok;
  } catch (const prepcore::PrepareAbort&) {
    return false;
  }
}

bool Run::loadPayer() {
  prepcore::PrepareTableSet set;
  try {
    const DATA4 d = prepcore::OpenPrepareTable(session_, dataDir_, "PAYER", "BY_IDLOB", set).data;
    char key[32];
    // Pads and cuts to the index's fixed widths, nine for the payer and three for the LOB: "12345"
    // and "MCB" give "12345    MCB".
    std::snprintf(key, sizeof key, "%-9.9s%-3.3s", header_.PayerID.c_str(), header_.PayerLob.c_str());
    for (int r = d4seek(d, key); r == 0; r = d4seekNext(d, key)) {
      // Several records may share the key, so deleted ones and those with usage "U" are passed
      // over until a usable one is found. If none is left the payer counts as missing.
      if (d4deleted(d) || text(d, "PAYUSAGE") == "U") continue;
      payer_.FullDesc = text(d, "PAYFULDESC");
      payer_.Addr1 = text(d, "PAYADDR1");
      payer_.Addr2 = text(d, "PAYADDR2");
      payer_.City = text(d, "PAYCITY");
      payer_.State = text(d, "PAYSTATE");
      payer_.Zip = text(d, "PAYZIP");
      payer_.Source = text(d, "PAYSOURCE");
      payer_.ClaimEdit = text(d, "PAYCLMEDIT");
      return true;
    }
    return false;
  } catch (const prepcore::PrepareAbort&) {
    return false;
  }
}

// Every undeleted line row of the roster once, in line-number order (record
// order within one number): the pairs of line number and record number.
std::vector<std::pair<long, long>> Run::lineRows() {
  std::vector<std::pair<long, long>> rows;
  // Collecting record numbers first lets Execute go straight to each row, so locking and updating
  // a row cannot upset a running index walk.
  for (int r = d4seekDouble(rosterLines_, rosterNumber_); r == 0; r = d4seekNextDouble(rosterLines_, rosterNumber_))
    if (!d4deleted(rosterLines_))
      rows.emplace_back(static_cast<long>(numberOf(rosterLines_, "RL_LINE")), d4recNo(rosterLines_));
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Reads the record rosterLines_ stands on, so the caller must have positioned the table. The reset
// clears the outcome and any optional values of an earlier line.
void Run::readLine(TRosterLineInfoRecord& l) {
  const DATA4 d = rosterLines_;
  l = TRosterLineInfoRecord{};
  l.PCN = text(d, "RL_PCN");
  l.HIC = text(d, "RL_HIC");
  l.LName = text(d, "RL_LNAME");
  l.FName = text(d, "RL_FNAME");
  l.Init = text(d, "RL_INIT");
  l.Gen = text(d, "RL_GEN");
  l.Sex = text(d, "RL_SEX");
  l.DOB = dateOf(d, "RL_DOB");
  l.Addr1 = text(d, "RL_ADDR1");
  l.Addr2 = text(d, "RL_ADDR2");
  l.City = text(d, "RL_CITY");
  l.State = text(d, "RL_STATE");
  l.Zip = text(d, "RL_ZIP");
  // RL_AOB stands for the whole group of assignment, insured and diagnosis fields; without it they
  // stay empty.
  if (hasField(d, "RL_AOB")) {
    l.AOB = text(d, "RL_AOB");
    l.Src = text(d, "RL_SRC");
    l.PRel = text(d, "RL_PREL");
    l.ILName = text(d, "RL_ILNAME");
    l.IFName = text(d, "RL_IFNAME");
    l.IInit = text(d, "RL_IINIT");
    l.IGen = text(d, "RL_IGEN");
    l.IAddr1 = text(d, "RL_IADDR1");
    l.IAddr2 = text(d, "RL_IADDR2");
    l.ICity = text(d, "RL_ICITY");
    l.IState = text(d, "RL_ISTATE");
    l.IZip = text(d, "RL_IZIP");
    l.Diag = text(d, "RL_DIAG");
    l.DiagVS = text(d, "RL_DIAGVS");
  }
}

// Appends one row under the given claim number. It returns true when there is nothing to write to,
// so an optional table that is absent does not fail the claim.
bool Run::writeRow(const ClaimRow& row, long number) {
  DATA4 d = 0;
  if (row.table == "BSLINES") d = lines_;
  else if (row.table == "BSLINESA") d = linesA_;
  else if (row.table == "BSCPAYER") d = payers_;
  else if (row.table == "BSRECNM") d = names_;
  else if (row.table == "BSRECID") d = ids_;
  else if (row.table == "BSCLAIM") d = claims_;
  if (d == 0) return true;
  // Without LA_PROCDSC the table cannot take the procedure text, so the row is left out and counts
  // as written.
  if (row.table == "BSLINESA" && !hasField(d, "LA_PROCDSC")) return true;
  if (!stepAllowed("append", row.table)) return false;
  if (d4appendStart(d, 0) != 0 || d4blank(d) != 0) return false;
  if (f4assignDouble(d4field(d, ClaimKeyField(row.table)), number) < 0) return false;
  for (const ClaimField& f : row.fields) {
    const FIELD4 field = d4fieldNumber(d, f.name.c_str()) > 0 ? d4field(d, f.name.c_str()) : 0;
    // A field that this table's structure lacks is skipped; only a failed assignment ends the row.
    if (field == 0) continue;
    const int rc = std::holds_alternative<double>(f.value) ? f4assignDouble(field, std::get<double>(f.value))
                                                           : f4assign(field, std::get<std::string>(f.value).c_str());
    if (rc < 0) return false;
  }
  if (d4append(d) != 0) return false;
  // The unlock also flushes the appended record, so a failure here means the row may not be stored
  // and the claim must be undone.
  return d4unlock(d) == 0;
}

// Deletes the rows of one claim number, locking each record first. It returns true when no live
// row is left, including when there was none at all.
bool Run::deleteKeyRows(DATA4 d, long number) {
  if (d == 0) return true;
  int r = d4seekDouble(d, number);
  while (r == 0) {
    if (d4deleted(d)) {
      // A deleted row that is still in the tag is stepped over; seeking from the start again would
      // find it each time and never end.
      r = d4seekNextDouble(d, number);
      continue;
    }
    const long rec = d4recNo(d);
    std::string name = d4alias(d);
    if (!stepAllowed("lock", common::UpperCase(name)) || d4lock(d, rec) != 0) return false;
    d4delete(d);
    if (d4unlock(d) != 0) return false;
    // The deleted row has left the tag: the next live row is the first again.
    r = d4seekDouble(d, number);
  }
  // A positive result only says that no further row has the key; a negative one is an error, and
  // rows may remain.
  return r >= 0;
}

bool Run::deleteClaim(long number, bool headerToo) {
  bool ok = true;
  // The call stands before "&& ok" so that every table is tried even after one has failed. The
  // claim header goes last and only on request.
  for (DATA4 d : {payers_, lines_, linesA_, names_, ids_}) ok = deleteKeyRows(d, number) && ok;
  if (headerToo) ok = deleteKeyRows(claims_, number) && ok;
  return ok;
}

// Takes a new claim number and writes the claim's rows under it, undoing them if one fails. A
// failure code ends the whole run, unlike a rejected line.
int Run::saveClaim(RosterClaim& claim) {
  const int number = common::GetNextID(session_, dataDir_, common::idBSClaim);
  resetError();
  if (number < 0) return kRosterNoClaimNumber;
  generatedNumbers_.push_back(number);
  // The number must be in the journal before the first row is written. Otherwise a run killed in
  // between would leave rows that no later run knows about.
  if (!journal_.Record(number)) return kRosterSaveFailed;
  for (const ClaimRow& row : claim.Rows) {
    if (!writeRow(row, number)) {
      resetError();
      // Removes the rows written so far at once. The number stays in generatedNumbers_, so
      // reverse() visits it again and finds only an absent header.
      deleteClaim(number, true);
      resetError();
      return kRosterSaveFailed;
    }
  }
  return kRosterSuccess;
}

int Run::generateLineClaim(TRosterLineInfoRecord& line) {
  RosterClaim claim;
  try {
    claim = BuildRosterClaim(header_, line, provider_, payer_, ctx_);
  } catch (...) {
    // An exception while building rejects just this line. The fresh claim has no charges, so it
    // adds nothing to the rejected amount.
    claim = RosterClaim{};
    claim.ErrorText = RosterStatusMessage(kRosterBuildFailed);
  }
  if (claim.OK) {
    try {
      const std::string key = duplicateKey(claim.Lob, claim.PayerID, claim.BillProv, claim.PCN, claim.ServFrom,
                                           claim.ServThru, claim.TotalCharges, claim.LineCount);
      // The insert both tests and records the key: the second of two identical lines in a roster
      // is rejected even though the first was saved only moments before.
      if (!duplicates_.insert(key).second) {
        claim.OK = false;
        claim.ErrorText = "Duplicate claim";
      }
    } catch (...) {
      claim.OK = false;
      claim.ErrorText = RosterStatusMessage(kRosterValidateFailed);
    }
  }
  int code = kRosterSuccess;
  if (claim.OK) code = saveClaim(claim);
  // After a failed save the line is counted neither as generated nor as rejected.
  if (code == kRosterSuccess) {
    if (claim.OK) {
      ++generated_;
      generatedAmount_ += units(claim.TotalCharges);
    } else {
      ++rejected_;
      rejectedAmount_ += units(claim.TotalCharges);
    }
  }
  line.OK = claim.OK;
  line.ErrorText = claim.ErrorText;
  return code;
}

// Removes one claim the run wrote on runDate: its header must still be in
// the claim list with that entry date; a number whose header was never
// written (or is gone) has only its other rows removed. A claim another
// workstation has moved on is left alone; so is every claim with a header
// when headerToo is false.
ClaimReversal Run::reverseClaim(long number, TDateTime runDate, bool headerToo) {
  const auto outcome = [](bool ok) { return ok ? ClaimReversal::removed : ClaimReversal::failed; };
  if (d4seekDouble(claims_, number) == 0 && !d4deleted(claims_)) {
    // This runs with CL_ONLY selected. Date and location must both still fit, so a claim that has
    // since reused the number or been sent on is not touched.
    if (!headerToo || dateOf(claims_, "DT_ENTERED") != runDate || text(claims_, "LOCATION") != "CL")
      return ClaimReversal::kept;
    return outcome(deleteClaim(number, true));
  }
  const TAG4 all = d4tag(claims_, "CLM_ALL");
  // Starts as true so that, without a CLM_ALL tag to search, the claim is kept rather than
  // stripped of its rows while its header may still exist.
  bool headerElsewhere = true;
  if (all != 0) {
    d4tagSelect(claims_, all);
    headerElsewhere = d4seekDouble(claims_, number) == 0;
    // The other methods seek claims_ by number through CL_ONLY, so it must be selected again.
    d4tagSelect(claims_, d4tag(claims_, "CL_ONLY"));
  }
  resetError();
  return headerElsewhere ? ClaimReversal::kept : outcome(deleteClaim(number, false));
}

// Counts the claims removed against the run's list: any left over fails.
bool Run::reverse() {
  bool ok = true;
  // Goes from the newest number back and continues after a failure, so that as few claims as
  // possible remain. A claim that was kept counts as a failure too.
  for (auto it = generatedNumbers_.rbegin(); it != generatedNumbers_.rend(); ++it) {
    if (reverseClaim(*it, runDate_, true) != ClaimReversal::removed) ok = false;
    resetError();
  }
  return ok;
}

// Whether a dead run's roster header carries what that run would have
// written: generated on its run date with one claim per number it took.
std::optional<bool> Run::rosterMarked(const AbandonedRun& run) {
  // The result has three states: an unreadable header leaves it empty, which is not the same as
  // false for a header that was read and does not match.
  prepcore::PrepareTableSet set;
  std::optional<bool> marked;
  try {
    const DATA4 d = prepcore::OpenPrepareTable(session_, dataDir_, "BSROSTER", "R_ROSTER", set).data;
    const int r = d4seekDouble(d, run.roster);
    if (r >= 0)
      marked = r == 0 && text(d, "R_LOCATION") == "GR" && text(d, "R_PROCESS") == DateText(run.runDate) &&
               numberOf(d, "R_TOTCNT") == static_cast<double>(run.claims.size());
  } catch (const prepcore::PrepareAbort&) {
  }
  set.CloseAll();
  resetError();
  return marked;
}

// Shows the numbers of the claims that stayed; the extra sentence appears only when the user is
// trying to generate that same roster again.
void Run::reportLeftClaims(const AbandonedRun& run, const std::vector<long>& left, bool rerun) {
  std::string numbers;
  for (const long n : left) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
  std::string text = "An earlier roster claim generation for roster " + std::to_string(run.roster) +
                     " did not finish, and its claims could not all be reversed. Review claims " + numbers +
                     " before billing them.";
  if (rerun)
    text += " The roster is not generated again while they remain: delete them, or bill the roster's other lines "
            "in a new roster.";
  platform::currentInteraction().message(text, platform::MessageKind::warning, "Roster Claim Generation");
}

// Marks the roster as generated and stores its totals. This is the step that makes the claims
// final, since a false result sends Execute to reverse them.
bool Run::updateHeader() {
  bool own = false;
  DATA4 d = rosterTable(own);
  prepcore::PrepareTableSet set;
  long callerRec = 0;
  TAG4 callerTag = 0;
  try {
    if (own) {
      d = prepcore::OpenPrepareTable(session_, dataDir_, "BSROSTER", "R_ROSTER", set).data;
    } else {
      callerRec = d4recNo(d);
      callerTag = d4tagSelected(d);
      const TAG4 t = d4tag(d, "R_ROSTER");
      if (t == 0) return false;
      d4tagSelect(d, t);
    }
  } catch (const prepcore::PrepareAbort&) {
    return false;
  }
  bool ok = d4seekDouble(d, rosterNumber_) == 0;
  const long rec = d4recNo(d);
  // The lock is taken and released here only when this method opened the table; through the
  // caller's handle neither is done.
  if (ok && own) ok = stepAllowed("lock", "BSROSTER") && d4lock(d, rec) == 0;
  if (ok) {
    ok = f4assign(d4field(d, "R_LOCATION"), "GR") >= 0 &&
         f4assign(d4field(d, "R_PROCESS"), DateText(runTime_).c_str()) >= 0 &&
         f4assignDouble(d4field(d, "R_TOTCNT"), generated_) >= 0 &&
         f4assignDouble(d4field(d, "R_TOTCHG"), static_cast<double>(generatedAmount_) / 10000.0) >= 0;
    ok = ok && stepAllowed("write", "BSROSTER") && d4write(d, rec) == 0;
    // A header not written keeps none of the new values, not even on unlock.
    if (!ok) d4refreshRecord(d);
  }
  if (own) {
    // Once the header is written the roster is generated: failing to let
    // it go afterwards must not take its claims back; the caller is told.
    const bool unlocked = stepAllowed("unlock", "BSROSTER") && d4unlock(d) == 0;
    const bool closed = set.CloseAll();
    if (ok && !(unlocked && closed)) headerReleaseFailed_ = true;
  } else {
    d4tagSelect(d, callerTag);
    if (callerRec > 0 && callerRec <= d4recCount(d)) d4go(d, callerRec);
  }
  resetError();
  return ok;
}

// Hands the journal code the database work it needs: judging a dead run's header, reversing a
// claim and telling the user. If claims of the present roster stay behind, earlierRunLeftClaims_
// stops this run.
bool Run::recoverAbandonedRuns() {
  RunRecovery recovery;
  recovery.rosterMarked = [this](const AbandonedRun& run) { return rosterMarked(run); };
  recovery.reverse = [this](long number, TDateTime date, bool headerToo) {
    const ClaimReversal r = reverseClaim(number, date, headerToo);
    resetError();
    return r;
  };
  recovery.report = [this](const AbandonedRun& run, const std::vector<long>& left, bool firstTime) {
    // A rerun of the roster says again why it stops; other runs said it once.
    const bool thisRoster = run.roster == rosterNumber_;
    if (firstTime || thisRoster) reportLeftClaims(run, left, thisRoster);
    if (thisRoster) earlierRunLeftClaims_ = true;
  };
  // Stops the run for this roster in the same way, but shows no message here.
  recovery.held = [this](const AbandonedRun& run) {
    if (run.roster == rosterNumber_) earlierRunLeftClaims_ = true;
  };
  const bool done = RecoverAbandonedRuns(dataDir_, recovery);
  resetError();
  return done;
}

int Run::RecoverOnly() {
  session_ = static_cast<CODE4>(static_cast<std::uint32_t>(request_.Head.CodeBaseHandle));
  dataDir_ = platform::folderPath(platform::toSlashes(request_.Head.DataDir.Get()));
  installDir_ = platform::folderPath(platform::toSlashes(request_.Head.InstallDir.Get()));
  // Execute refuses roster numbers of 0 or less, so 0 matches no journalled run and none is
  // reported as a rerun.
  rosterNumber_ = 0;
  if (!openTables()) {
    tables_.CloseAll();
    resetError();
    return kRosterOpenFailed;
  }
  resetError();
  const bool done = recoverAbandonedRuns();
  const bool closed = tables_.CloseAll();
  resetError();
  // A failed close takes precedence over a reversal that could not be finished.
  return !closed ? kRosterCloseFailed : done ? kRosterSuccess : kRosterReverseFailed;
}

// Runs the steps in a fixed order, each guarded by code so that the first failure skips the rest.
// Control still reaches the end, where claims are reversed, the journal is ended and the tables
// are closed.
int Run::Execute() {
  session_ = static_cast<CODE4>(static_cast<std::uint32_t>(request_.Head.CodeBaseHandle));
  dataDir_ = platform::folderPath(platform::toSlashes(request_.Head.DataDir.Get()));
  installDir_ = platform::folderPath(platform::toSlashes(request_.Head.InstallDir.Get()));
  runTime_ = request_.RunDateTime;
  // A TDateTime holds the day in its whole part, so 45000.75 becomes 45000. The entry date read
  // back from a claim has no time and could not equal the unrounded value.
  runDate_ = std::floor(runTime_);
  rosterNumber_ = request_.RosterNumber;

  common::TRwtIniFile ini(installDir_ + "KESTR32.INI");
  ctx_.Icd10Support = ini.ReadBool("General", "EnableIcd10CodeSupport", false);
  common::ParseIcdVersionControlSettings(ini.ReadLongString("Claim", "Master1500IcdVersionControlSettings", ""),
                                         icdRules_);
  ctx_.IcdRules = &icdRules_;
  ctx_.Settings = ReadRosterControlFile(dataDir_);
  report("Pre-processing roster billing file ...");

  if (rosterNumber_ <= 0) return kRosterHeaderMissing;
  if (!openTables()) {
    tables_.CloseAll();
    resetError();
    return kRosterOpenFailed;
  }
  resetError();

  int code = kRosterSuccess;
  // Runs that died before their end leave their claims behind: take them back first.
  // A journal that cannot be finished stays for a later run; this run goes on.
  recoverAbandonedRuns();
  // Generating the roster again would bill the lines of those claims twice:
  // the run stops, and the user has been told which claims to look at.
  if (earlierRunLeftClaims_) code = kRosterReverseFailed;

  // Follows the recovery, so the claims just taken back do not make this roster's lines look like
  // duplicates.
  if (code == 0 && !buildValidationList()) code = kRosterValidationListFailed;
  resetError();
  if (code == 0 && !loadHeader()) code = kRosterHeaderMissing;
  if (code == 0) decideCentralFlu();
  if (code == 0 && !checkProvider()) code = kRosterInvalidProvider;
  resetError();
  if (code == 0 && !loadPayer()) code = kRosterInvalidPayer;
  resetError();
  // The journal has to be open before the first line, because saveClaim fails when it cannot
  // record a number.
  if (code == 0 && !journal_.Begin(dataDir_, rosterNumber_, runDate_)) code = kRosterOpenFailed;

  if (code == 0) {
    try {
      const auto rows = lineRows();
      found_ = static_cast<int>(rows.size());
      int done = 0;
      for (const auto& [lineNumber, rec] : rows) {
        TRosterLineInfoRecord line;
        if (d4go(rosterLines_, rec) != 0) {
          code = kRosterBuildFailed;
          break;
        }
        readLine(line);
        code = generateLineClaim(line);
        if (code != 0) break;
        const std::string message = line.OK ? std::string() : line.ErrorText;
        // The loop goes on after a rejection so that each bad line gets its own message in one
        // run, although the roster's claims will all be reversed.
        if (!line.OK) rejectFlag_ = true;
        if (!stepAllowed("lock", "BSROSTLN") || d4lock(rosterLines_, rec) != 0) {
          code = kRosterLineUpdateFailed;
          break;
        }
        // An accepted line writes an empty text, which clears the message of an earlier attempt.
        const bool written = f4assign(d4field(rosterLines_, "RL_ERRMSG"), message.c_str()) >= 0;
        // The unlock stands first in the test so that the record is released even when the
        // assignment failed; it also writes the changed record.
        if (d4unlock(rosterLines_) != 0 || !written) {
          code = kRosterLineUpdateFailed;
          break;
        }
        ++done;
        report("Generating roster claims (" + std::to_string(done) + " of " + std::to_string(found_) + " completed)");
      }
    } catch (...) {
      code = kRosterBuildFailed;
    }
    resetError();
  }

  // No claim will survive, so the generated totals drop to zero. The rejected totals are kept when
  // rejection was the only cause: 10 lines with 1 rejected report 0 generated and 1 rejected.
  if (code != 0 || rejectFlag_) {
    generated_ = 0;
    generatedAmount_ = 0;
    if (code != 0) {
      rejected_ = 0;
      rejectedAmount_ = 0;
    }
    report("Roster claim generation reversed");
  } else {
    report("Roster claim generation complete");
  }
  // Turns a rejection into an error code, so the header is left unmarked and the reversal below
  // runs.
  if (rejectFlag_) code = kRosterLinesRejected;
  if (code == 0) {
    request_.ClaimsGenerated = generated_;
    request_.AmountGenerated = static_cast<double>(generatedAmount_) / 10000.0;
    // The journal's mark comes first: a run killed between the two is judged
    // by the header, never the other way round.
    if (!stepAllowed("journal", "GENERATED") || !journal_.MarkGenerated() || !updateHeader())
      code = kRosterHeaderUpdateFailed;
  }
  // Also covers a failure to mark the journal or update the header, after every claim had been
  // saved.
  if (code != 0 && !generatedNumbers_.empty()) {
    if (!reverse()) code = kRosterReverseFailed;
  }
  if (code != 0) {
    generated_ = 0;
    generatedAmount_ = 0;
  }
  // The mark must be made before the journal is ended, and the journal is then kept so that a
  // later run can deal with the remaining claims.
  if (code == kRosterReverseFailed) journal_.MarkReversalFailed();
  // Kept when it cannot be removed: the next run finds its mark and the header.
  journal_.End(code == kRosterReverseFailed || (code == 0 && !stepAllowed("journal", "END")));
  // Comes after the counters were settled: when only the close or the header's release failed, the
  // claims stand and their totals are still returned with this code.
  if (!tables_.CloseAll() || headerReleaseFailed_) code = kRosterCloseFailed;
  resetError();
  request_.ClaimsGenerated = generated_;
  request_.AmountGenerated = static_cast<double>(generatedAmount_) / 10000.0;
  request_.LinesRejected = rejected_;
  request_.AmountRejected = static_cast<double>(rejectedAmount_) / 10000.0;
  return code;
}

}  // namespace

// Two of these texts also reach the user another way: generateLineClaim stores those for a failed
// build and a failed validation as the line's error message.
const char* RosterStatusMessage(int code) {
  switch (code) {
    case 0: return "Roster claim generation completed successfully.";
    case 2: return "Unable to reverse roster claim generation after error. Check all databases before attempting this operation again.";
    case 3: return "Unable to open claims database tables for roster claim generation.";
    case 4: return "Error closing claims database following roster claim generation.";
    case 5: return "Unable to build claim validation list.";
    case 6: return "Unable to locate the roster billing record.";
    case 7: return "Invalid Billing Provider (not on file).";
    case 8: return "Invalid Payer (not on file).";
    case 9: return "Unexpected exception generating roster claim.";
    case 10: return "Unable to generate unique Claim ID.";
    case 11: return "Unexpected exception saving roster claim to database.";
    case 12: return "Unexpected exception validating roster claim.";
    case 13: return "One or more roster claims were rejected.";
    case 14: return "Unable to update the roster billing record.";
    case 15: return "Unable to update the roster billing line record.";
    default: return "Unknown error during roster claim generation.";
  }
}

void SetRosterWriteFaultHook(RosterWriteFaultHook hook) { faultHook() = std::move(hook); }

// The empty callback is never called, since RecoverOnly does not report progress; messages about
// leftover claims go through the interaction interface.
int RecoverRosterClaimRuns(TRosterClaimsRequest& request) { return Run(request, {}).RecoverOnly(); }

int GenerateRosterClaims(TRosterClaimsRequest& request, RosterStatusCallback callback) {
  // The result fields are cleared first, so an early return cannot leave the figures of a previous
  // call in the request.
  request.ClaimsGenerated = 0;
  request.AmountGenerated = 0.0;
  request.LinesRejected = 0;
  request.AmountRejected = 0.0;
  try {
    Run run(request, callback);
    return run.Execute();
  } catch (...) {
    request.ClaimsGenerated = 0;
    request.AmountGenerated = 0.0;
    return kRosterBuildFailed;
  }
}

}  // namespace roster
