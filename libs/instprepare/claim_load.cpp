/*
 * Loads one claim, or one medical attachment, from the session tables into run.claim and returns 0
 * or a code for what stopped it. Both loads run inside loadGuarded, which binds the tables, turns
 * an exception into a code and clears provider texts that the load did not reach. The claim load
 * depends on its order: the payer rows give the submission payer, that decides which other payers
 * are loaded, and the line rows must be renumbered before their adjudications are read. Several
 * steps read whatever row a table handle stands on, so the step before has to leave it there. The
 * last payer row and provider row stay parsed between claims and are read again only when the row,
 * its bytes or the settings they were read under differ.
 */
#include "libs/instprepare/claim_load.h"

#include <algorithm>
#include <cstdio>

#include "common/flatfile/code_conversions.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/npi_check.h"
#include "common/text_util.h"
#include "libs/instprepare/institutional_messages.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/prepcore/line_order.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/keyed_rows.h"
#include "libs/prepcore/process_order.h"
#include "platform/delphi/number_text.h"

namespace instprepare {

namespace {

using common::Trim;

std::string claimKey(double claim) {
  // At least ten digits, zeros in front; a claim is keyed three times a row.
  const auto number = static_cast<long long>(claim);
  // Claim 1234 is keyed "0000001234". A number of more than ten digits keeps them all, and a
  // negative one has its sign before the ten digits, so -5 gives "-0000000005".
  if (number >= 0 && number < 10000000000LL) return CounterDigits(number, 10);
  char key[32];
  std::snprintf(key, sizeof key, "%-10.10lld", number);
  return key;
}

// The claim's live rows on a tag of its number alone (BCLINES, BCCPAYER).
template <class Visit>
void forEachLiveRowOfClaim(const prepcore::BoundTable& table, const char* claimField, double claim, Visit&& visit) {
  prepcore::ForEachLiveRowOfClaim(table, claimField, claim, claimKey(claim), visit);
}

// Only fills: a text longer than the width comes back whole, so a caller that needs an exact width
// cuts first.
std::string padded(std::string_view text, int width) {
  std::string out(text);
  if (out.size() < static_cast<std::size_t>(width)) out.append(static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

// "%-*s" onto `out`: the text to its first NUL, blanks to `width` positions.
void appendPrintedLeft(std::string& out, std::string_view text, std::size_t width) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// "%-13s" into a buffer of 32: no more than 31.
std::string printed13(std::string_view text) {
  std::string out;
  // Thirteen is the least width, not the greatest: an id of 5 characters gets 8 blanks, one of 20
  // stays at 20.
  appendPrintedLeft(out, text, 13);
  if (out.size() > 31) out.resize(31);
  return out;
}

std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The whole text must be one of the four letters; anything else, an empty text included, is false.
bool isTrue(const prepcore::BoundTable& t, std::string_view field) {
  const std::string_view v = t.TextView(field);
  return v == "T" || v == "Y" || v == "t" || v == "y";
}

// A line number as the bound field's Number reads it: in a numeric field
// it is mostly a few digits on the right, read here without the decimal
// parse (a date or other field is read as the field reads).
double lineNumber(const prepcore::BoundField& field, bool numeric) {
  if (numeric) {
    const std::string_view bytes = field.StoredBytes();
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] == ' ') ++at;
    // Nine digits at most, so that n fits a 32-bit long. With "   12" two bytes are left and n
    // becomes 12. A field of blanks alone does not enter here and goes to Number.
    if (at < bytes.size() && bytes.size() - at <= 9) {
      long n = 0;
      for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at) n = n * 10 + (bytes[at] - '0');
      // A byte that is no digit ends the loop early, as the point in "1.5" does, and the field is
      // then read by Number instead.
      if (at == bytes.size()) return static_cast<double>(n);
    }
  }
  return field.Number();
}

// Takes exactly "01", "02" or "03", so n can index the arrays kept by payer place. On false n is
// left as it was.
bool isSequence(std::string_view seq, int& n) {
  if (seq == "01") n = 1;
  else if (seq == "02") n = 2;
  else if (seq == "03") n = 3;
  else return false;
  return true;
}

bool in(std::string_view value, std::initializer_list<std::string_view> codes) {
  for (std::string_view c : codes)
    if (value == c) return true;
  return false;
}

// The PAYER fields of the claim's payer information.
const char* const kPayerFields[] = {"PAYFULDESC", "PAYSOURCE", "PAYRECVID", "PAYISA08",
                                    "PAYLOCAL1",  "PAYLOCAL2", "PAYLOCAL3"};

// One text of the provider row: its field, the most characters kept of it, the member it goes to,
// and whether it is read only from a table that has P_PYNAME.
struct ProviderField {
  const char* name;
  std::size_t width;
  std::string TPrepareProviderInfo::*member;
  bool payTo;
};

// Drives both the read in readProviderRow and the test in bind that lets a read row be kept, so a
// field added here is covered by both.
const ProviderField kProviderFields[] = {
    {"P_ID", 15, &TPrepareProviderInfo::P_ID, false},
    {"P_IDTP", 2, &TPrepareProviderInfo::P_IDTP, false},
    {"P_NAME", 60, &TPrepareProviderInfo::P_NAME, false},
    {"P_ADDR", 55, &TPrepareProviderInfo::P_ADDR, false},
    {"P_ADDR2", 55, &TPrepareProviderInfo::P_ADDR2, false},
    {"P_CITY", 30, &TPrepareProviderInfo::P_CITY, false},
    {"P_STATE", 2, &TPrepareProviderInfo::P_STATE, false},
    {"P_ZIP", 9, &TPrepareProviderInfo::P_ZIP, false},
    {"P_COUNTRY", 4, &TPrepareProviderInfo::P_COUNTRY, false},
    {"P_PHONE", 10, &TPrepareProviderInfo::P_PHONE, false},
    {"P_FAX", 10, &TPrepareProviderInfo::P_FAX, false},
    {"P_CONTACT", 60, &TPrepareProviderInfo::P_CONTACT, false},
    {"P_EMAIL", 80, &TPrepareProviderInfo::P_EMAIL, false},
    {"P_NPI", 10, &TPrepareProviderInfo::P_NPI, false},
    {"P_FEDTAXID", 15, &TPrepareProviderInfo::P_FEDTAXID, false},
    {"P_TAXSUBID", 4, &TPrepareProviderInfo::P_TAXSUBID, false},
    {"P_FEDTAXTP", 1, &TPrepareProviderInfo::P_FEDTAXTP, false},
    {"P_TAXONMY", 10, &TPrepareProviderInfo::P_TAXONMY, false},
    {"P_TAXONTP", 2, &TPrepareProviderInfo::P_TAXONTP, false},
    {"P_PYNAME", 60, &TPrepareProviderInfo::P_PYNAME, true},
    {"P_PYADDR", 55, &TPrepareProviderInfo::P_PYADDR, true},
    {"P_PYADDR2", 55, &TPrepareProviderInfo::P_PYADDR2, true},
    {"P_PYCITY", 30, &TPrepareProviderInfo::P_PYCITY, true},
    {"P_PYSTATE", 2, &TPrepareProviderInfo::P_PYSTATE, true},
    {"P_PYZIP", 9, &TPrepareProviderInfo::P_PYZIP, true},
    {"P_PYCNTRY", 3, &TPrepareProviderInfo::P_PYCNTRY, true},
    {"P_PYNPI", 10, &TPrepareProviderInfo::P_PYNPI, true},
    {"P_PYTAXID", 15, &TPrepareProviderInfo::P_PYTAXID, true},
    {"P_PYTAXTP", 1, &TPrepareProviderInfo::P_PYTAXTP, true},
    {"P_PYID", 15, &TPrepareProviderInfo::P_PYID, true},
    {"P_PYANID1", 30, &TPrepareProviderInfo::P_PYANID1, false},
    {"P_PYANTP1", 2, &TPrepareProviderInfo::P_PYANTP1, false},
    {"P_PYANID2", 30, &TPrepareProviderInfo::P_PYANID2, false},
    {"P_PYANTP2", 2, &TPrepareProviderInfo::P_PYANTP2, false},
    {"P_ANSIID1", 30, &TPrepareProviderInfo::P_ANSIID1, false},
    {"P_ANSITP1", 2, &TPrepareProviderInfo::P_ANSITP1, false},
    {"P_ANSIID2", 30, &TPrepareProviderInfo::P_ANSIID2, false},
    {"P_ANSITP2", 2, &TPrepareProviderInfo::P_ANSITP2, false},
    {"P_FORCLEG", 1, &TPrepareProviderInfo::P_FORCLEG, false},
    {"P_LOCAL1", 40, &TPrepareProviderInfo::P_LOCAL1, false},
    {"P_LOCAL2", 40, &TPrepareProviderInfo::P_LOCAL2, false},
};

}  // namespace

// Blanks around the code and leading zeros do not matter: "0420" counts, and so do both ends of
// each range. A text that is no number does not count.
bool IsCountedVisitRevenueCode(std::string_view code) {
  const auto n = platform::delphi::TryStrToInt(Trim(code));
  return n && ((*n >= 420 && *n <= 449) || (*n >= 550 && *n <= 589));
}

// The width of the stored field tells which coding it holds: one character for the NSF source,
// more for the filing indicator. The code is converted only when the coding asked for is the other
// one; otherwise it is just trimmed.
std::string ConvertPayerSourceCode(std::string_view codeText, bool toX12, int storedWidth) {
  const std::string code = Trim(codeText);
  if (storedWidth <= 1) return toX12 ? common::flatfile::NsfSourceToFilingIndicator(code, false) : code;
  return toX12 ? code : common::flatfile::FilingIndicatorToNsfSource(code, false);
}

void InstitutionalClaimLoaders::bind(InstitutionalRunState& run) {
  SessionTables& t = run.tables;
  // The claim table's handle stands for the whole set: while it is the same, none of the other
  // tables is bound again.
  if (boundTo_ == t.Claim.table.data && boundTo_ != 0) return;
  const CODE4 s = run.ctx.session;
  const auto b = [&](const SessionTable& table) {
    return table.open ? prepcore::BoundTable(s, table.table.data) : prepcore::BoundTable();
  };
  claims_ = b(t.Claim);
  payers_ = b(t.ClaimPayer);
  lines_ = b(t.Lines);
  payerTable_ = b(t.Payer);
  providers_ = b(t.Provider);
  revCodes_ = b(t.RevenueCode);
  revLob_ = b(t.RevenueCodeByLob);
  attachments_ = b(t.MedicalAttachment);
  attachmentLines_ = b(t.MedicalAttachmentLines);
  cob_ = prepcore::OtherPayerTables(s, t.Cob.open ? t.Cob.table.data : 0, t.LinesCob.open ? t.LinesCob.table.data : 0);
  providerLayout_ = RowLayout(providers_.data());
  // A row kept from the table bound before could have the same row number as one in this table, so
  // it is dropped.
  provider_ = {};
  // A kept row is recognised by its row number and stored bytes. That only works if each field
  // read from it lies in those bytes, as a change elsewhere would go unnoticed.
  providerKept_ = providers_.IsOpen() && std::all_of(std::begin(kProviderFields), std::end(kProviderFields),
                                                     [&](const ProviderField& f) {
                                                       return providerLayout_.InStoredBytes(f.name);
                                                     });
  // The fields readProviderRow takes besides those of kProviderFields; another one read there
  // belongs in this list too.
  for (const char* name : {"P_ID_LOB", "P_PYIDTP", "P_PROVSEQ"})
    providerKept_ = providerKept_ && providerLayout_.InStoredBytes(name);
  lineLayout_ = RowLayout(lines_.data());
  payerLayout_ = RowLayout(payerTable_.data());
  payer_ = {};
  payerKept_ = payerTable_.IsOpen();
  // The same condition for the payer row: what readPayerRow reads has to be named in kPayerFields.
  for (const char* name : kPayerFields) payerKept_ = payerKept_ && payerLayout_.InStoredBytes(name);
  claimFields_.BindTo(claims_);
  payerFields_.BindTo(payers_);
  lineFields_.BindTo(lines_);
  const FIELD4 line = lineFields_.Get<"LINE">().field();
  // Tells lineNumber whether it may read the digits itself. The test against 0 comes first, so
  // f4type is not asked about a field that is not there.
  lineNumeric_ = line != 0 && (f4type(line) == 'N' || f4type(line) == 'F');
  providerIdFields_.BindTo(providers_);
  // The tag belongs to the provider table bound before; readProviderNumbers looks it up again at
  // its first use.
  provSeqTag_ = 0;
  // Set last, so that a bind broken off by an exception does not count as done and the next load
  // binds again.
  boundTo_ = t.Claim.table.data;
}

// Starts run.claim over from the run's row. The type of bill is a parameter because an attachment
// load gives its own instead of the row's.
void InstitutionalClaimLoaders::copyRow(InstitutionalRunState& run, std::string_view tob) {
  LoadedClaim& c = run.claim;
  // The provider's texts are compared with the provider read, or blanked.
  c.ResetAllButProvider();
  // From here to the provider read, the texts in BillingProviderInfo are those of the claim
  // before; loadGuarded clears them if this is still false at the end.
  providerSet_ = false;
  c.Lob = Trim(run.row.Lob);
  c.Payer = run.row.Payer;
  c.BillingProvider = run.row.BillingProvider;
  c.ProviderSequence = run.row.ProviderSequence;
  c.TypeOfBill = std::string(tob);
  // The third character, so "131" gives "1"; a shorter type gives one blank rather than an empty
  // text.
  c.BillFrequency = c.TypeOfBill.size() >= 3 ? c.TypeOfBill.substr(2, 1) : " ";
  c.PatientControlNumber = padded(run.row.Pcn, 20);
  c.Number = run.row.Claim;
  // A negative index means the LOB is not known. It is not refused here: both loads test it, after
  // the claim's other fields are filled.
  c.LobIndex = run.lobs.Find(c.Lob);
}

int InstitutionalClaimLoaders::LoadPrepareClaim(InstitutionalRunState& run) {
  return loadGuarded(run, &InstitutionalClaimLoaders::loadClaim);
}

int InstitutionalClaimLoaders::LoadMedicalAttachment(InstitutionalRunState& run) {
  return loadGuarded(run, &InstitutionalClaimLoaders::loadAttachment);
}

// Runs either load with the same handling of exceptions. The result starts as kLoadException, so
// that is what remains when bind or the load throws.
int InstitutionalClaimLoaders::loadGuarded(InstitutionalRunState& run, int (InstitutionalClaimLoaders::*load)(
                                                                           InstitutionalRunState&)) {
  // copyRow clears this as well, but bind comes before it and may throw.
  providerSet_ = false;
  int result = kLoadException;
  try {
    bind(run);
    result = (this->*load)(run);
  } catch (const std::exception&) {
    // CodeBase keeps an error code on the session until it is reset, and its later calls fail
    // while it is set; without this one bad claim would fail those after it.
    if (run.ctx.session != 0) code4errorCode(run.ctx.session, 0);
  }
  // A load that stopped before its provider leaves none.
  if (!providerSet_) run.claim.BillingProviderInfo.Clear();
  return result;
}

int InstitutionalClaimLoaders::loadClaim(InstitutionalRunState& run) {
  copyRow(run, run.row.Tob);
  LoadedClaim& c = run.claim;
  // Has to come before the index is cast to an unsigned type for the lookup below, where a
  // negative one would turn into a huge number.
  if (c.LobIndex < 0) return kInvalidLob;
  const TTOBEntry* tob = run.tobs.Find(static_cast<std::size_t>(c.LobIndex), c.TypeOfBill);
  if (tob == nullptr) return kInvalidTob;
  // readLines takes "IP" here as inpatient and any other use as outpatient.
  c.TobUse = tob->Use;
  prepcore::AssignProcessText(run.RowIpOp, c.TobUse);

  const std::string key = claimKey(c.Number);
  if (!prepcore::SeekFirstLiveRow(claims_.data(), key, [] { return true; })) return kLoadNoClaim;
  // The claim's own fields are read below as well: the handle goes back to
  // its row if a read moved it, without a second seek.
  const long claimRow = claims_.Row();
  const auto onClaimRow = [&] {
    if (claims_.Row() != claimRow) d4go(claims_.data(), claimRow);
  };
  const auto& cf = claimFields_;
  // A table without the field counts as having the indicator on; a field with anything but "Y"
  // turns it off. Off means that no other payer info and no line adjudications are loaded.
  c.CobIndicator = !cf.Get<"C_COBIND">().Has() || cf.Get<"C_COBIND">().TextView() == "Y";

  // The call stands first so that it runs whatever the option says, since it fills PayerInfo. The
  // option only decides whether a payer that is not on file stops the claim.
  if (!LoadClaimPayerInfo(run) && run.options.On("Enforce_Submission_Payer_On_File_Rule")) return kLoadNoPayer;

  // SetSubmissionPayer sets the name only when the claim's payer is the one requested, so a name
  // from an earlier claim would otherwise remain.
  run.ctx.request.PayerName.Set("");
  readPayerRows(run);
  if (!chooseSubmissionPayer(run)) return kLoadNoMatchingPayer;

  // Only payers ahead of the submission payer are loaded: none when it is 1, the first when it is
  // 2, the first and second when it is 3. This needs a second walk because the submission payer is
  // known only after the first.
  if (c.CobIndicator) {
    const prepcore::BoundField& sequence = payerFields_.Get<"CP_PAYSEQ">();
    prepcore::ForEachLiveRow(payers_.data(), key, [&] {
      const std::string_view seq = sequence.TextView();
      if (seq == "01" && c.SubmissionPayerSeq != 1) LoadOtherPayerInfo(run, 1);
      else if (seq == "02" && c.SubmissionPayerSeq == 3) LoadOtherPayerInfo(run, 2);
    });
  }

  if (const int rc = readLines(run); rc != 0) return rc;
  // Comes after readLines, which closes the gaps and sets the stored numbers this reads by.
  readLineAdjudications(run);

  if (Trim(run.m.ClaimIntermediary) == "00370" && c.Lob == "BC") {
    // The first limit passed gives the text. An inpatient claim with 8 accommodation and 23
    // ancillary lines still goes; a ninth accommodation line stops it. Inpatient lines do not add
    // to the outpatient count, nor outpatient lines to the other two.
    const char* text = c.AccommodationLines > 8 ? kTooManyAccommodationLines
                       : c.AncillaryLines > 23  ? kTooManyAncillaryLines
                       : c.OutpatientLines > 29 ? kTooManyOutpatientLines
                                                : nullptr;
    if (text != nullptr) {
      c.RunErrorText = text;
      return kLoadLineLimit;
    }
  }

  onClaimRow();
  // The result is held until the end, so the fields below are filled even when the provider is not
  // on file.
  const int result = LoadBillingProviderInfo(run, cf.Get<"C_PROVID">().Whole());

  onClaimRow();
  c.HomeHealth = run.ini.EnableHomeHealth && run.AnsiOutput && cf.Get<"C_HHTRIGR">().TextView() == "Y";
  c.HasFacility = !cf.Get<"C_FACNAME">().TextView().empty();
  // A bar after every payer place, taken or not: the key tells which payer
  // carries a number.
  c.PayerProviderKey.clear();
  // Payers in places 1 and 3 with the numbers A1 and B2 give "A1||B2|", which differs from the
  // "A1|B2||" of places 1 and 2.
  for (int n = 1; n <= 3; ++n) {
    if (c.PayerRecNo[n] != 0) c.PayerProviderKey += c.PayerProviderIdBySeq[n];
    c.PayerProviderKey += '|';
  }
  c.Remarks = common::flatfile::JoinMemoLines(cf.Get<"C_REMARKS">().TextView());
  return result;
}

void InstitutionalClaimLoaders::readPayerRows(InstitutionalRunState& run) {
  // The other payers' info is blank: the claim was reset just before.
  LoadedClaim& c = run.claim;
  const auto& f = payerFields_;
  forEachLiveRowOfClaim(payers_, "CP_CLAIM", c.Number, [&] {
    int n = 0;
    // A row with any other sequence is left out altogether, its payments included.
    if (!isSequence(f.Get<"CP_PAYSEQ">().TextView(), n)) return;
    // Of two rows with the same sequence the later one gives the row number and the texts, while
    // the amounts of both go into the sums.
    c.PayerRecNo[n] = payers_.Row();
    prepcore::KeepText(c.PayerIdBySeq[n], f.Get<"CP_PAYID">().TextView());
    prepcore::KeepText(c.PayerLobBySeq[n], f.Get<"CP_PAYLOB">().TextView());
    prepcore::KeepText(c.PayerProviderIdBySeq[n], f.Get<"CP_PROVID">().TextView());
    c.PriorPayments += f.Get<"CP_PAYREC">().Number();
    c.EstimatedAmountDue += f.Get<"CP_EAMTDUE">().Number();
    if (n == 1) {
      const prepcore::BoundField& code = f.Get<"CP_PAYSRCE">();
      // Brought to the one-character coding first, because the tests below compare with such
      // codes.
      std::string source = ConvertPayerSourceCode(code.TextView(), false, code.Width());
      if (source.empty() || source == "9") source = "F";
      // With both options on only Z to C applies, so a code is not turned and then turned back.
      if (run.options.On("Convert_Primary_Payer_Source_Code_Z_To_C")) {
        if (source == "Z") source = "C";
      } else if (run.options.On("Convert_Primary_Payer_Source_Code_C_To_Z")) {
        if (source == "C") source = "Z";
      }
      c.PrimarySourceOfPayment = source;
      prepcore::KeepText(c.PrimaryIcnDcn, f.Get<"CP_ICNDCN">().TextView());
    }
  });
}

// Picks the payer row the claim is sent under. The place named in C_PAYER_S wins if its payer and
// LOB are the claim's; otherwise the lowest matching place does. With matches in 1 and 3, "03"
// chooses 3 and an empty field chooses 1.
bool InstitutionalClaimLoaders::chooseSubmissionPayer(InstitutionalRunState& run) {
  LoadedClaim& c = run.claim;
  const auto matches = [&](int n) {
    return c.PayerRecNo[n] != 0 && c.PayerIdBySeq[n] == Trim(c.Payer) && c.PayerLobBySeq[n] == c.Lob;
  };
  int chosen = 0;
  int wanted = 0;
  const prepcore::BoundField& preferred = claimFields_.Get<"C_PAYER_S">();
  if (preferred.Has() && isSequence(preferred.TextView(), wanted) && matches(wanted)) chosen = wanted;
  for (int n = 1; n <= 3 && chosen == 0; ++n)
    if (matches(n)) chosen = n;
  if (chosen == 0) return false;
  // The walk in readPayerRows left the handle elsewhere, and SetSubmissionPayer reads the row it
  // stands on.
  d4go(payers_.data(), c.PayerRecNo[chosen]);
  SetSubmissionPayer(run, chosen);
  return true;
}

// The payer handle must already stand on the row of place n: n itself only picks the numbers, and
// the texts come from the current row.
void InstitutionalClaimLoaders::SetSubmissionPayer(InstitutionalRunState& run, int n) {
  LoadedClaim& c = run.claim;
  c.SubmissionPayerSeq = n;
  c.SubmissionPayerRecNo = c.PayerRecNo[n];
  const auto& f = payerFields_;
  prepcore::KeepText(c.Certificate, f.Get<"CP_CERT">().TextView());
  prepcore::AssignProcessText(run.RowCertificate, c.Certificate);
  const std::string_view name = f.Get<"CP_PAYNAME">().TextView();
  if (common::TrimView(c.Payer) == common::TrimView(run.ctx.request.PayerID.Get()))
    run.ctx.request.PayerName.Set(std::string(name.substr(0, 40)));
  TPreparePayerInfo& p = c.PayerInfo;
  // The description from the payer table goes first, and the name on the claim's payer row only
  // fills an empty one. LoadClaimPayerInfo clears PayerInfo, so it has to run before this.
  if (p.PAYFULDESC.empty()) p.PAYFULDESC = name;
  prepcore::KeepText(p.CP_PROVSOF, f.Get<"CP_PROVSOF">().TextView());
  prepcore::KeepText(p.CP_PRVASSN, f.Get<"CP_PRVASSN">().TextView());
  prepcore::KeepText(p.CP_TRAUTH2, f.Get<"CP_TRAUTH2">().TextView());
  prepcore::KeepText(p.CP_TRAUTP2, f.Get<"CP_TRAUTP2">().TextView());
  prepcore::KeepText(p.CP_TRAUTH3, f.Get<"CP_TRAUTH3">().TextView());
  prepcore::KeepText(p.CP_TRAUTP3, f.Get<"CP_TRAUTP3">().TextView());
}

void InstitutionalClaimLoaders::ClearOtherPayerInfo(LoadedClaim& claim, int n) {
  claim.OtherPayerInfo[static_cast<std::size_t>(n)].Clear();
}

// Reads the payer row the handle stands on, which is the current row of the walk in loadClaim; n
// is the place it is stored at, 1 or 2.
void InstitutionalClaimLoaders::LoadOtherPayerInfo(InstitutionalRunState& run, int n) {
  LoadedClaim& c = run.claim;
  TPayerMSPInfoRecord& o = c.OtherPayerInfo[static_cast<std::size_t>(n)];
  const auto& f = payerFields_;
  o.Payment = f.Get<"CP_PAYREC">().Number();
  const prepcore::BoundField* const inpatient[] = {&f.Get<"CP_IREMRK1">(), &f.Get<"CP_IREMRK2">(),
                                                   &f.Get<"CP_IREMRK3">(), &f.Get<"CP_IREMRK4">(),
                                                   &f.Get<"CP_IREMRK5">()};
  const prepcore::BoundField* const outpatient[] = {&f.Get<"CP_OREMRK1">(), &f.Get<"CP_OREMRK2">(),
                                                    &f.Get<"CP_OREMRK3">(), &f.Get<"CP_OREMRK4">(),
                                                    &f.Get<"CP_OREMRK5">()};
  for (std::size_t i = 0; i < 5; ++i) {
    o.InpatientRemarks[i] = inpatient[i]->TextView();
    o.OutpatientRemarks[i] = outpatient[i]->TextView();
  }
  o.AdjudicationDate = prepcore::DateFromYmdText(f.Get<"CP_ADJDT">().Text());
  if (cob_.HasCob() && c.CobIndicator) {
    // The first payer's rows are asked for by "CP" and "MP", the second's by "CS" and "MS".
    cob_.LoadClaimAdjustments(c.Number, n == 1 ? "CP" : "CS", o.Adjustments);
    cob_.LoadClaimAmounts(c.Number, n == 1 ? "MP" : "MS", o.Amounts);
  }
}

bool InstitutionalClaimLoaders::LoadClaimPayerInfo(InstitutionalRunState& run) {
  LoadedClaim& c = run.claim;
  // Cleared before the seek, so a payer that is not found leaves no info and no row number from
  // earlier.
  c.PayerInfo.Clear();
  c.PayerTableRecNo = 0;
  // "%-9s%-3s" into a buffer of 64, in kept storage.
  std::string& key = payerKey_;
  key.clear();
  // Payer 12345 with LOB BC gives "12345    BC ". A payer of more than nine characters is not cut
  // and moves the LOB to the right.
  appendPrintedLeft(key, common::TrimView(c.Payer), 9);
  appendPrintedLeft(key, c.Lob, 3);
  if (key.size() > 63) key.resize(63);
  const prepcore::BoundTable& p = payerTable_;
  // Rows with usage "H" are passed over, so a later row with the same key can still be found.
  if (!prepcore::SeekFirstLiveRow(p.data(), key, [&] { return p.TextView("PAYUSAGE") != "H"; })) return false;
  c.PayerTableRecNo = p.Row();
  c.PayerTableKey = key;
  if (!payerKept_ || !payer_.Holds(p.Row(), payerLayout_.StoredBytes())) {
    readPayerRow(payer_.value);
    if (payerKept_) payer_.Keep(p.Row(), payerLayout_.StoredBytes());
  }
  // A copy, because SetSubmissionPayer goes on to write this claim's own texts into it and the
  // kept row must stay as the table gave it.
  c.PayerInfo = payer_.value;
  return true;
}

void InstitutionalClaimLoaders::readPayerRow(TPreparePayerInfo& info) const {
  const prepcore::BoundTable& p = payerTable_;
  info = TPreparePayerInfo{};
  info.PAYFULDESC = p.Text("PAYFULDESC");
  info.PAYSOURCE = p.Text("PAYSOURCE");
  // A field of two characters holds the filing indicator and is converted; with another width the
  // source is taken as stored.
  if (p.Width("PAYSOURCE") == 2)
    info.PAYSOURCE = common::flatfile::FilingIndicatorToNsfSource(info.PAYSOURCE, false);
  info.PAYRECVID = p.Text("PAYRECVID");
  info.PAYISA08 = p.Text("PAYISA08");
  info.PAYLOCAL1 = p.Text("PAYLOCAL1");
  info.PAYLOCAL2 = p.Text("PAYLOCAL2");
  info.PAYLOCAL3 = p.Text("PAYLOCAL3");
}

// Stores each line row under its number and adds up the claim's totals and line counts. A number
// that is out of range, not whole or repeated fails the claim.
int InstitutionalClaimLoaders::readLines(InstitutionalRunState& run) {
  LoadedClaim& c = run.claim;
  const std::string ic = Trim(run.m.ClaimIntermediary);
  // For these intermediaries, LOB and types of bill, TotalUnits counts only the units of lines
  // whose revenue code IsCountedVisitRevenueCode accepts; charges and line counts still take in
  // every line.
  const bool visitsOnly = in(ic, {"20180", "00180", "00680"}) && c.Lob == "MCA" &&
                          (c.TypeOfBill.rfind("32", 0) == 0 || c.TypeOfBill.rfind("33", 0) == 0 ||
                           c.TypeOfBill.rfind("34", 0) == 0);
  bool repeated = false;
  int rc = 0, highest = 0;
  const auto& f = lineFields_;
  const bool inpatient = c.TobUse == "IP";
  forEachLiveRowOfClaim(lines_, "CLAIM", c.Number, [&] {
    // The walk is not broken off at a bad line; the rows after it are just passed by.
    if (rc != 0) return;
    const double number = lineNumber(f.Get<"LINE">(), lineNumeric_);
    // The range is tested before the cast, which is undefined for a value no int can hold. A
    // number such as 2.5 fails the last test.
    if (number < 1 || number > kMaxClaimLines || number != static_cast<int>(number)) {
      rc = kLoadInvalidLine;
      return;
    }
    const int n = static_cast<int>(number);
    // The gap closing below has to reach the highest number, not the count: lines stored as 1, 2
    // and 4 end at 4 and become 1 to 3, the last with StoredLine 4.
    highest = std::max(highest, n);
    ClaimLine& line = c.Line(n);
    if (line.RecNo != 0) repeated = true;
    line.RecNo = lines_.Row();
    // Parsed once: the line writers take the amounts kept with the row.
    LineAmounts& amounts = line.Amounts;
    amounts = {f.Get<"L_TOTCHGS">().Number(), f.Get<"L_NCOVCHGS">().Number(), f.Get<"L_UNITS">().Number()};
    line.Stored.assign(lineLayout_.StoredBytes());
    // KeptOf equal to RecNo marks the copied bytes and amounts as belonging to this row;
    // ClaimLineTables tests it before using them in place of the table.
    line.KeptOf = line.RecNo;
    c.TotalCharges += amounts.Charges;
    c.NonCoveredCharges += amounts.NonCovered;
    const double units = amounts.Units;
    // The revenue code is read only where it counts; the lookups read other
    // tables, and the view stays the line's.
    const prepcore::BoundField& revenue = f.Get<"L_REVCD">();
    if (!inpatient) {
      ++c.OutpatientLines;
      if (!visitsOnly || IsCountedVisitRevenueCode(revenue.TextView())) c.TotalUnits += units;
    } else {
      line.Accommodation = IsAccommodationRevenueCode(run, c.Lob, c.TypeOfBill, revenue.TextView());
      if (line.Accommodation) ++c.AccommodationLines;
      else ++c.AncillaryLines;
      c.TotalUnits += units;
    }
  });
  if (rc != 0) return rc;
  // A repeated number would count a charge whose line is never written.
  if (repeated) return kLoadInvalidLine;
  // A gap is no fault: every line goes out, numbered 1 to the count, so
  // that the totals, which count every row, are those of the lines written.
  prepcore::CloseLineGaps(c, highest, [](const ClaimLine& line) { return line.RecNo != 0; }, &ClaimLine::StoredLine);
  return 0;
}

void InstitutionalClaimLoaders::readLineAdjudications(InstitutionalRunState& run) {
  LoadedClaim& c = run.claim;
  // Without a claim adjustment table, a line adjudication table or the claim's indicator the lines
  // keep no adjudications, and that is no error.
  if (!cob_.HasCob() || !cob_.HasLineAdjudications() || !c.CobIndicator) return;
  // May stop at the first line without a row because readLines has closed the gaps. The rows are
  // asked for by the stored number, which can be higher than n.
  for (int n = 1; n <= kMaxClaimLines && c.Line(n).RecNo != 0; ++n)
    cob_.LoadLineAdjudications(c.Number, c.Line(n).StoredLine, c.Line(n).Adjudications);
}

// Tells whether a revenue code is an accommodation for this LOB and type of bill. The code's own
// row must have REV_DETAIL set; then the first row found by LOB, from the closest key to the most
// general, decides.
bool InstitutionalClaimLoaders::IsAccommodationRevenueCode(InstitutionalRunState& run, std::string_view lobText,
                                                           std::string_view tobText, std::string_view codeText) {
  char framed[32];
  // Frames the LOB in three positions and the type of bill in two, so BC with 111 gives "|BC
  // |11|", the form searched for in both lists. The bars keep part of one entry from matching
  // another.
  std::snprintf(framed, sizeof framed, "|%-3.3s|%-2.2s|", std::string(lobText).c_str(), std::string(tobText).c_str());
  std::string kind;
  if (run.tobs.Inpatient.find(framed) != std::string::npos) kind = "IP";
  else if (run.tobs.Outpatient.find(framed) != std::string::npos) kind = "OP";
  const std::string code = padded(cut(std::string(codeText), 4), 4);
  bool result = false;
  if (prepcore::SeekFirstLiveRow(revCodes_.data(), code, [] { return true; }) && isTrue(revCodes_, "REV_DETAIL")) {
    const std::string lob = padded(cut(std::string(lobText), 3), 3);
    const std::string tob = padded(cut(std::string(tobText), 2), 2);
    // For BC, code 0120 and inpatient type 111 the keys are "BC 012011", "BC 0120IP" and "BC 0120
    // ", then the same three with a blank LOB. A type in neither list has no key by kind.
    std::vector<std::string> keys = {lob + code + tob};
    if (!kind.empty()) keys.push_back(lob + code + kind);
    keys.push_back(lob + code + "  ");
    keys.push_back("   " + code + tob);
    if (!kind.empty()) keys.push_back("   " + code + kind);
    keys.push_back("   " + code + "  ");
    for (const std::string& key : keys) {
      if (prepcore::SeekFirstLiveRow(revLob_.data(), key, [] { return true; })) {
        // The first row that exists settles it, even when its flag is false; a more general row
        // cannot overrule it.
        result = isTrue(revLob_, "REVL_ACCM");
        break;
      }
    }
  }
  // An error code set by these lookups must not stay on the session, where it would make the calls
  // for the next lines fail.
  if (run.ctx.session != 0) code4errorCode(run.ctx.session, 0);
  return result;
}

namespace {

// The kind of payer a LOB's provider number belongs to; null for another LOB.
ProviderNumber* kindOf(ProviderNumbers& ids, std::string_view lob) {
  // MCA and MEA share one number, as do CHA and TRI, and BC and HMO, so a number written for one
  // replaces that of the other. The pointer leads into ids, and callers write through it.
  if (lob == "MCA" || lob == "MEA") return &ids.MCA;
  if (lob == "MCD") return &ids.MCD;
  if (lob == "CHA" || lob == "TRI") return &ids.CHA;
  if (lob == "COM") return &ids.COM;
  if (lob == "BC" || lob == "HMO") return &ids.BC;
  return nullptr;
}

void blank(ProviderNumber& id) {
  // A blanked number is thirteen blanks, the least width printed13 gives, and not an empty text.
  id.Id = std::string(13, ' ');
  id.Qualifier.clear();
}

}  // namespace

void InstitutionalClaimLoaders::readProviderRow(const std::string& ic, bool zeroZip, ProviderRow& row) const {
  const prepcore::BoundTable& t = providers_;
  // The default qualifiers and the zip form depend on these two, so they are kept with the row and
  // compared before it is used again.
  row.intermediary = ic;
  row.zeroZip = zeroZip;
  row.info = TPrepareProviderInfo{};
  TPrepareProviderInfo& p = row.info;
  // P_PYNAME stands for all the pay-to fields: without it none of them is read and their texts
  // stay empty.
  const bool hasPayTo = t.Has("P_PYNAME");
  for (const ProviderField& f : kProviderFields)
    if (!f.payTo || hasPayTo) (p.*f.member).assign(t.TextView(f.name).substr(0, f.width));
  const std::string lob = t.Text("P_ID_LOB");
  if (p.P_IDTP.empty()) p.P_IDTP = DefaultProviderIdQualifier(lob, ic);
  p.P_ZIP = common::flatfile::FormatNineDigitZip(p.P_ZIP, zeroZip);
  if (hasPayTo) p.P_PYZIP = common::flatfile::FormatNineDigitZip(p.P_PYZIP, zeroZip);
  p.P_PHONE = common::flatfile::ZeroFillToTen(p.P_PHONE);
  p.P_FAX = common::flatfile::ZeroFillToTen(p.P_FAX);
  if (!common::IsValidNPI(p.P_NPI)) p.P_NPI.clear();
  if (!common::IsValidNPI(p.P_PYNPI)) p.P_PYNPI.clear();
  // Comes after the validity test above: an id of type XX replaces the row's own NPI, whether that
  // was kept or cleared.
  if (p.P_IDTP == "XX") p.P_NPI = p.P_ID;
  if (hasPayTo && !p.P_PYID.empty()) {
    // Read only when there is a pay-to id, so a qualifier never stands without one; that is why
    // the field is not in kProviderFields.
    p.P_PYIDTP = cut(t.Text("P_PYIDTP"), 2);
    if (p.P_PYIDTP.empty()) p.P_PYIDTP = DefaultProviderIdQualifier(lob, ic);
  }
  row.provSeq = t.Whole("P_PROVSEQ");
}

// Builds the provider's info and the numbers by kind of payer in layers, each written over the one
// before: the provider's rows, the claim's own number, the other payers' numbers if the option
// asks for them, then the intermediary's rules.
int InstitutionalClaimLoaders::LoadBillingProviderInfo(InstitutionalRunState& run, long recordSequence) {
  LoadedClaim& c = run.claim;
  c.ProviderIds.Clear();
  c.ProviderIds.ClaimLob.Id.clear();
  TPrepareProviderInfo& p = c.BillingProviderInfo;
  const std::string ic = Trim(run.m.ClaimIntermediary);
  const bool zeroZip = run.options.On("Zero_Fill_Zip_Codes");
  const prepcore::BoundTable& t = providers_;
  const DATA4 d = t.data();
  // Deleted rows are passed over, as in the number walk below.
  const bool found = prepcore::SeekFirstLiveRow(d, std::to_string(recordSequence), [] { return true; });
  if (!found) {
    // A found row gives every field of the info below.
    p.Clear();
    // The info now belongs to this claim, so loadGuarded must not clear the zip and phone texts
    // set below.
    providerSet_ = true;
    if (run.options.On("Enforce_Submission_Provider_On_File_Rule")) return kLoadNoProvider;
    p.P_ZIP = common::flatfile::FormatNineDigitZip("", zeroZip);
    p.P_PHONE = common::flatfile::ZeroFillToTen("");
    p.P_FAX = common::flatfile::ZeroFillToTen("");
  } else {
    readProviderNumbers(run, zeroZip);
  }
  // Found or not, the claim's own numbers go in by their kinds.
  ProviderNumbers& ids = c.ProviderIds;
  const std::string own = printed13(Trim(c.BillingProvider));
  if (ProviderNumber* kind = kindOf(ids, c.Lob)) {
    // Replaces the number the provider's rows gave for this kind. The qualifier is the provider
    // row's and stays empty when no provider was found.
    kind->Id = own;
    kind->Qualifier = p.P_IDTP;
  }
  if (run.options.On("Report_Non_Submission_Provider_IDs_From_Claim")) {
    for (int n = 1; n <= 3; ++n) {
      // Passed over are places without a row, the submission payer, payers of the claim's own LOB,
      // whose number was just set, and payers with no number, which would blank one already found.
      if (c.PayerRecNo[n] == 0 || n == c.SubmissionPayerSeq || c.PayerLobBySeq[n] == c.Lob ||
          c.PayerProviderIdBySeq[n].empty())
        continue;
      if (ProviderNumber* kind = kindOf(ids, c.PayerLobBySeq[n])) {
        kind->Id = printed13(c.PayerProviderIdBySeq[n]);
        kind->Qualifier = DefaultProviderIdQualifier(c.PayerLobBySeq[n], ic);
      }
    }
  }
  // Has to be last, as the rules copy and blank the numbers set above.
  applyIntermediaryRules(run);
  return 0;
}

// The found provider's info, and the numbers of every row of its provider.
void InstitutionalClaimLoaders::readProviderNumbers(InstitutionalRunState& run, bool zeroZip) {
  LoadedClaim& c = run.claim;
  TPrepareProviderInfo& p = c.BillingProviderInfo;
  const std::string ic = Trim(run.m.ClaimIntermediary);
  const prepcore::BoundTable& t = providers_;
  const DATA4 d = t.data();
  // Reading again is needed when the row cannot be kept, when it is another or changed row, or
  // when the zip option or the intermediary is no longer the same.
  if (!providerKept_ || !provider_.Holds(t.Row(), providerLayout_.StoredBytes()) ||
      provider_.value.zeroZip != zeroZip || provider_.value.intermediary != ic) {
    readProviderRow(ic, zeroZip, provider_.value);
    if (providerKept_) provider_.Keep(t.Row(), providerLayout_.StoredBytes());
  }
  // Mostly the provider of the claim before: its texts are compared, not copied.
  for (std::string TPrepareProviderInfo::*text : kProviderInfoTexts)
    prepcore::KeepText(p.*text, provider_.value.info.*text);
  providerSet_ = true;
  const long provSeq = provider_.value.provSeq;

  // The numbers are walked on another tag than the one the provider was sought on, so the selected
  // tag is saved here and put back after the walk; the next provider lookup relies on it.
  const TAG4 previous = d4tagSelected(d);
  // A table without the tag is asked each time, as its lookup reports it.
  if (provSeqTag_ == 0) provSeqTag_ = d4tag(d, "P_PROVSEQ");
  d4tagSelect(d, provSeqTag_);
  // "%-8.8ld": at least eight digits, zeros in front.
  std::string key;
  // Sequence 123 becomes "00000123"; a negative or longer one goes through the print below.
  if (provSeq >= 0 && provSeq < 100000000L) {
    key = CounterDigits(provSeq, 8);
  } else {
    char wide[32];
    std::snprintf(wide, sizeof wide, "%-8.8ld", provSeq);
    key = wide;
  }
  ProviderNumbers& ids = c.ProviderIds;
  const auto& f = providerIdFields_;
  prepcore::ForEachLiveRow(d, key, [&] {
    const std::string_view rowLob = f.Get<"P_ID_LOB">().TextView();
    const std::string_view rowType = f.Get<"P_IDTP">().TextView();
    const std::string id = printed13(f.Get<"P_ID">().TextView());
    if (ProviderNumber* kind = kindOf(ids, rowLob)) {
      // When several rows belong to one kind, the last in tag order stays.
      kind->Id = id;
      kind->Qualifier = rowType.empty() ? DefaultProviderIdQualifier(rowLob, ic) : std::string(rowType);
    } else if (rowLob == c.Lob) {
      // The claim's LOB has no kind of its own, so its number goes to ClaimLob, trimmed rather
      // than padded, with the default qualifier of COM.
      ids.ClaimLob.Id = Trim(id);
      ids.ClaimLob.Qualifier = rowType.empty() ? DefaultProviderIdQualifier("COM", ic) : std::string(rowType);
    }
  });
  d4tagSelect(d, previous);
}

// Adjusts the numbers by kind for particular intermediaries. ANSI output has its own short set of
// rules and returns before the others.
void InstitutionalClaimLoaders::applyIntermediaryRules(InstitutionalRunState& run) {
  LoadedClaim& c = run.claim;
  ProviderNumbers& ids = c.ProviderIds;
  const std::string ic = Trim(run.m.ClaimIntermediary);
  const bool group140 = in(ic, {"00140", "00362", "88848", "88849", "88851", "88853", "88856"});
  if (run.AnsiOutput) {
    if (group140 || ic == "00451" || ic == "00320") blank(ids.CHA);
    else if (ic == "00150" && c.Lob == "COM" && !common::IsValidNPI(Trim(ids.COM.Id))) ids.COM.Qualifier = "G5";
    return;
  }
  if (in(ic, {"20180", "00180", "00680"})) {
    if (c.Lob == "BC") {
      // The copy has to come before the blanking, or the number would be lost.
      ids.MCA = ids.BC;
      blank(ids.BC);
    } else if (c.Lob == "COM") {
      char tax[32];
      // Exactly thirteen positions, cut as well as filled, unlike printed13.
      std::snprintf(tax, sizeof tax, "%-13.13s", c.BillingProviderInfo.P_FEDTAXID.c_str());
      ids.BC.Id = tax;
    }
  } else if (group140 && c.Lob == "COM") {
    // For a payer that begins with 95378 the BC number becomes the COM one with its qualifier; for
    // others only the id is blanked and the qualifier stays.
    if (Trim(c.Payer).rfind("95378", 0) == 0) ids.BC = ids.COM;
    else ids.BC.Id = std::string(13, ' ');
  } else if ((ic == "00370" && (c.Lob == "MCD" || c.Lob == "COM")) || (ic == "00430" && c.Lob == "COM")) {
    blank(ids.BC);
  }
}

// Loads an attachment in the same run.claim, with a fixed type of bill and the run row's IpOp as
// its kind. It reads no payer rows or claim lines.
int InstitutionalClaimLoaders::loadAttachment(InstitutionalRunState& run) {
  copyRow(run, kAttachmentTypeOfBill);
  LoadedClaim& c = run.claim;
  c.AttachmentKind = run.row.IpOp;
  if (c.LobIndex < 0) return kInvalidLob;
  const std::string key = claimKey(c.Number);
  if (!prepcore::SeekFirstLiveRow(attachments_.data(), key, [] { return true; })) return kLoadNoClaim;
  // Plays the part C_PROVID has for a claim: the sequence the billing provider is sought by.
  const long provider = attachments_.Whole("M_PROVRSQ");
  bool bad = false;
  prepcore::ForEachLiveRow(attachmentLines_.data(), key, [&] {
    const double number = attachmentLines_.Number("ML_LINE");
    if (number < 1 || number > kMaxAttachmentLines || number != static_cast<int>(number)) {
      bad = true;
      return;
    }
    const int n = static_cast<int>(number);
    const bool lt = attachmentLines_.Text("ML_TYPE") == "LT";
    std::vector<long>& table = lt ? c.AttachmentLtLineRecNo : c.AttachmentLineRecNo;
    if (table[static_cast<std::size_t>(n)] != 0) bad = true;
    table[static_cast<std::size_t>(n)] = attachmentLines_.Row();
  });
  // A repeated number would lose a line; the writers stop at a gap.
  if (bad) return kLoadInvalidLine;
  // Unlike in the claim load, a payer that is not on file stops an attachment whatever the options
  // say.
  if (!LoadClaimPayerInfo(run)) return kLoadNoPayer;
  const int result = LoadBillingProviderInfo(run, provider);
  c.Remarks.clear();
  return result;
}

std::unique_ptr<ClaimLoaders> MakeClaimLoaders() { return std::make_unique<InstitutionalClaimLoaders>(); }

}  // namespace instprepare
