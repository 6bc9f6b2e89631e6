/*
 * Finds the provider, payer and physician rows by seeking a key under a temporarily selected tag,
 * then copies the current row into a plain record. The reads through a kept read still seek on
 * each call, but leave it to KeptRowRead to decide whether the row has to be copied again. A seek
 * that fails returns false and leaves the caller's record as it was, so the result must be tested
 * first. The functions for the submission payer and the adjudication data seek nothing: they read
 * the claim payer row the caller has made current.
 */
#include "libs/profprepare/record_readers.h"

#include <algorithm>

#include "common/flatfile/code_conversions.h"
#include "common/flatfile/text_fields.h"
#include "common/npi_check.h"
#include "common/text_util.h"
#include "libs/prepcore/keyed_rows.h"
#include "libs/prepcore/serial_numbers.h"
#include "libs/profprepare/provider_ids.h"

namespace profprepare {

using common::flatfile::FormatNineDigitZip;
using common::flatfile::ZeroFillPhoneNumber;
using prepcore::BoundTable;

namespace {

// Cuts by bytes and never pads, so a shorter text comes back unchanged.
std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The tag of that name selected for the walk, the previous one again after it.
class TagScope {
 public:
  // Selecting the tag that is selected already changes nothing: it is not
  // selected again, nor the previous one after.
  TagScope(DATA4 data, const char* tag) : TagScope(data, d4tag(data, tag), 0) {}
  // The tag found once by the caller.
  TagScope(DATA4 data, TagByName& tag) : TagScope(data, tag.Of(data), 0) {}
  // Runs on early returns and exceptions too, so a seek cannot leave the table in another order
  // for whoever walks it next. Nothing is restored when the constructor selected nothing.
  ~TagScope() {
    if (selected_) d4tagSelect(data_, previous_);
  }
  // A copy would select the previous tag a second time, perhaps in the middle of another scope.
  TagScope(const TagScope&) = delete;
  TagScope& operator=(const TagScope&) = delete;

 private:
  // The public constructors delegate here; the unnamed int only keeps this overload apart from
  // them. previous_ is read in the initializer list, before the body can change the selection. A
  // zero tag, or the one already selected, leaves selected_ false, so the destructor does nothing.
  TagScope(DATA4 data, TAG4 t, int) : data_(data), previous_(d4tagSelected(data)) {
    if (t != 0 && t != previous_) {
      d4tagSelect(data, t);
      selected_ = true;
    }
  }
  DATA4 data_;
  TAG4 previous_;
  bool selected_ = false;
};

// Hands out a view rather than a copy; readProvider copies what it needs into the record before it
// returns.
template <prepcore::FieldLiteral Name>
std::string_view field(const ProviderFields& fields) {
  return fields.Get<Name>().TextView();
}

// Pads as well as cuts, so the key has exactly the field's width: for a field of 6, "A12" gets
// three spaces and a text of 8 loses its last two characters. A field the table lacks leaves the
// text at its own length.
std::string fieldWidthCut(const BoundTable& t, const char* field, std::string_view text) {
  const FIELD4 f = t.Field(field);
  const std::size_t width = f != 0 ? f4len(f) : text.size();
  std::string padded(text);
  padded.resize(width, ' ');
  return padded;
}

}  // namespace

// For a single read: the fields are bound for this call alone. The row goes into a local record
// first and is moved out only after success, so a failed seek cannot half-fill info.
bool ReadProviderInfo(const BoundTable& p, std::int32_t recordSequence, std::string_view lob,
                      std::string_view intermediaryCode, bool zeroFillZip, TProviderInfoRecord& info) {
  ProviderFields fields;
  TProviderInfoRecord r;
  if (!ReadProviderInfo(p, fields, recordSequence, lob, intermediaryCode, zeroFillZip, r)) return false;
  info = std::move(r);
  return true;
}

namespace {

// The key is the sequence as eight digits, so 42 is sought as "00000042". The predicate accepts
// any live row of that key. The scope gives the previous tag back on return while the table stays
// on the row found, which readProvider then reads.
bool seekProvider(const BoundTable& p, std::int32_t recordSequence) {
  if (!p.IsOpen()) return false;
  const std::string key = prepcore::ZeroPaddedDigits(recordSequence, 8);
  TagScope scope(p.data(), "P_RECSEQ");
  return prepcore::SeekFirstLiveRow(p.data(), key, [] { return true; });
}
// The same with the tag and the key of the last sequence kept.
bool seekProvider(const BoundTable& p, KeptProviderRead& kept, std::int32_t recordSequence) {
  // An unopened table is turned away before the tag is looked up, since the scope needs a table
  // handle.
  if (!p.IsOpen()) return false;
  const std::string& key = kept.Key.Of(recordSequence);
  TagScope scope(p.data(), kept.Tag);
  return prepcore::SeekFirstLiveRow(p.data(), key, [] { return true; });
}

// The provider record of the current row.
void readProvider(const BoundTable& p, ProviderFields& fields, std::string_view lob, std::string_view intermediaryCode,
                  bool zeroFillZip, TProviderInfoRecord& r) {
  // Has to come before the first Get: the fields are read through this binding.
  fields.BindTo(p);
  // Every member is written, so a record read before leaves nothing behind.
  const auto set = [](std::string& to, std::string_view from, std::size_t width) {
    // assign writes into the storage the string already has, so a record reused for provider after
    // provider seldom allocates.
    to.assign(from.substr(0, std::min(from.size(), width)));
  };
  // The walk above leaves the table on the live row; the tag change does not move it.
  r.RecordSequence = static_cast<std::int32_t>(fields.Get<"P_RECSEQ">().Whole());
  r.ProviderSequence = static_cast<std::int32_t>(fields.Get<"P_PROVSEQ">().Whole());
  set(r.ProviderType, field<"P_TYPE">(fields), 1);
  set(r.OrganizationName, field<"P_GRPNAME">(fields), 60);
  set(r.LastName, field<"P_LNAME">(fields), 60);
  set(r.FirstName, field<"P_FNAME">(fields), 35);
  set(r.MiddleName, field<"P_MI">(fields), 25);
  set(r.Suffix, field<"P_SUFFIX">(fields), 10);
  set(r.Address1, field<"P_ADDR">(fields), 55);
  set(r.Address2, field<"P_ADDR2">(fields), 55);
  set(r.City, field<"P_CITY">(fields), 30);
  set(r.State, field<"P_STATE">(fields), 2);
  // The nine-digit form is made first and cut afterwards, so the cut bounds the formatted text and
  // not the raw field.
  r.Zip = cut(FormatNineDigitZip(field<"P_ZIP">(fields), zeroFillZip), 9);
  set(r.Country, field<"P_COUNTRY">(fields), 3);
  r.Phone = cut(ZeroFillPhoneNumber(field<"P_PHONE">(fields)), 10);
  r.Fax = cut(ZeroFillPhoneNumber(field<"P_FAX">(fields)), 10);
  set(r.Contact, field<"P_CONTACT">(fields), 60);
  set(r.Email, field<"P_EMAIL">(fields), 80);
  // A number that fails the check is stored as empty text rather than passed on.
  const std::string_view npi = field<"P_NPI">(fields);
  set(r.Npi, common::IsValidNPI(npi) ? npi : std::string_view(), 10);
  set(r.TaxId, field<"P_FEDTAXID">(fields), 15);
  set(r.TaxIdType, field<"P_FEDTAXTP">(fields), 1);
  set(r.Assigned, field<"P_ASSIGNED">(fields), 1);
  set(r.Specialty, field<"P_SPECIALT">(fields), 3);
  set(r.Taxonomy, field<"P_TAXONMY">(fields), 10);
  set(r.TaxonomyQualifier, field<"P_TAXONTP">(fields), 2);
  set(r.OrganizationType, field<"P_TYPEORG">(fields), 3);
  set(r.Participating, field<"P_PARTICIP">(fields), 1);
  set(r.GroupNumber, field<"P_GRPNUM">(fields), 15);
  r.GroupReference = static_cast<std::int32_t>(fields.Get<"P_GROUPREF">().Whole());
  set(r.ProviderId, field<"P_ID">(fields), 15);
  set(r.IdQualifier, field<"P_IDTP">(fields), 2);
  // The default depends on the LOB and the intermediary code, so the same row can give different
  // records. That is why the kept read counts both among its inputs.
  if (r.IdQualifier.empty()) r.IdQualifier = GetDefaultIdQualifier(lob, intermediaryCode);
  // Must follow both the default qualifier and the P_NPI line: an ID marked "XX" replaces the NPI
  // read from P_NPI, and a defaulted qualifier counts just like a stored one.
  if (r.IdQualifier == "XX") r.Npi = cut(r.ProviderId, 10);
  set(r.Lob, lob, 3);
  set(r.IdPayer, field<"P_ID_PAYER">(fields), 9);
  set(r.Upin, field<"P_UPIN">(fields), 15);
  set(r.SignatureIndicator, field<"P_SIGIND">(fields), 1);
  r.SignatureDate = prepcore::DateFromYmdText(field<"P_SIGDATE">(fields));
  set(r.PayToOrganizationName, field<"P_PYORGNM">(fields), 60);
  set(r.PayToLastName, field<"P_PYLNAME">(fields), 60);
  set(r.PayToFirstName, field<"P_PYFNAME">(fields), 35);
  set(r.PayToMiddleName, field<"P_PYMI">(fields), 25);
  set(r.PayToSuffix, field<"P_PYSUFX">(fields), 10);
  set(r.PayToAddress1, field<"P_PYADDR">(fields), 55);
  set(r.PayToAddress2, field<"P_PYADDR2">(fields), 55);
  set(r.PayToCity, field<"P_PYCITY">(fields), 30);
  set(r.PayToState, field<"P_PYSTATE">(fields), 2);
  // Zero filling is asked for here only when P_PYZIP passes Has(), whereas the provider's own ZIP
  // above gets the option as it is.
  r.PayToZip = cut(FormatNineDigitZip(field<"P_PYZIP">(fields), zeroFillZip && fields.Get<"P_PYZIP">().Has()), 9);
  set(r.PayToTaxId, field<"P_PYTAXID">(fields), 15);
  set(r.PayToTaxIdType, field<"P_PYTAXTP">(fields), 1);
  set(r.PayToCountry, field<"P_PYCNTRY">(fields), 3);
  const std::string_view payToNpi = field<"P_PYNPI">(fields);
  set(r.PayToNpi, common::IsValidNPI(payToNpi) ? payToNpi : std::string_view(), 10);
  set(r.PayToId, field<"P_PYID">(fields), 15);
  // Cleared up front because the block below may be skipped; a reused record would otherwise keep
  // the qualifier of the provider read before it.
  r.PayToIdQualifier.clear();
  if (!r.PayToId.empty()) {
    set(r.PayToIdQualifier, field<"P_PYIDTP">(fields), 2);
    // Reached only with a pay-to ID present, so a default qualifier never stands without an ID.
    if (r.PayToIdQualifier.empty()) r.PayToIdQualifier = GetDefaultIdQualifier(lob, intermediaryCode);
  }
  set(r.PayToAnsiId1, field<"P_PYANID1">(fields), 30);
  set(r.PayToAnsiIdQualifier1, field<"P_PYANTP1">(fields), 2);
  set(r.PayToAnsiId2, field<"P_PYANID2">(fields), 30);
  set(r.PayToAnsiIdQualifier2, field<"P_PYANTP2">(fields), 2);
  set(r.AnsiId1, field<"P_ANSIID1">(fields), 30);
  set(r.AnsiIdQualifier1, field<"P_ANSITP1">(fields), 2);
  set(r.AnsiId2, field<"P_ANSIID2">(fields), 30);
  set(r.AnsiIdQualifier2, field<"P_ANSITP2">(fields), 2);
  set(r.ForceLegacy, field<"P_FORCLEG">(fields), 1);
  set(r.Local[0], field<"P_LOCAL1">(fields), 40);
  set(r.Local[1], field<"P_LOCAL2">(fields), 40);
  set(r.Local[2], field<"P_LOCAL3">(fields), 40);
  set(r.Local[3], field<"P_LOCAL4">(fields), 40);
  set(r.Local[4], field<"P_LOCAL5">(fields), 40);
  set(r.Local[5], field<"P_LOCAL6">(fields), 40);
}

// "%-9s%-3s" of the two texts as C strings (each ends at a NUL), cut to
// the 63 characters the key's buffer held.
std::string payerKey(std::string_view payerId, std::string_view lob) {
  // Without a NUL, find returns npos and substr keeps the whole text.
  const auto upToNul = [](std::string_view text) { return text.substr(0, text.find('\0')); };
  std::string key(upToNul(payerId));
  // Nine is a minimum width, as in the format: "12345" with "BS" gives "12345", four spaces, then
  // "BS" and one space. A longer ID is not cut to nine but pushes the LOB to the right.
  if (key.size() < 9) key.resize(9, ' ');
  const std::string_view l = upToNul(lob);
  key.append(l);
  if (l.size() < 3) key.append(3 - l.size(), ' ');
  if (key.size() > 63) key.resize(63);
  return key;
}

// The template lets the tag be a name, looked up on each call, or a TagByName that remembers its
// tag; the matching TagScope constructor is chosen from its type. The predicate looks at the
// candidate row itself, so a row of usage "U" is passed over and a later row of the same key can
// still answer.
template <class Tag>
bool seekPayer(const BoundTable& payers, std::string_view payerId, std::string_view lob, Tag&& tag) {
  if (!payers.IsOpen()) return false;
  const std::string key = payerKey(payerId, lob);
  TagScope scope(payers.data(), tag);
  return prepcore::SeekFirstLiveRow(payers.data(), key, [&] { return payers.TextView("PAYUSAGE") != "U"; });
}

// Starts from a fresh record, so whatever the submission payer choice changed in the old one is
// gone. Found is set to -1 here; after a failed seek this function is not reached and the caller's
// value stays.
void readPayer(const BoundTable& payers, TPayerInfoRecord& info) {
  TPayerInfoRecord r;
  r.Found = -1;
  r.PayerName = cut(payers.Text("PAYFULDESC"), 60);
  r.ReceiverId = cut(payers.Text("PAYRECVID"), 16);
  r.InterchangeReceiverId = cut(payers.Text("PAYISA08"), 15);
  // The field's width, not its content, decides: a field of two or more characters is converted
  // from a filing indicator to a letter, while a one-character field is taken as the letter
  // itself.
  const auto nsfLetter = [&](const char* field) {
    const FIELD4 f = payers.Field(field);
    const std::string value = payers.Text(field);
    return cut(f != 0 && f4len(f) >= 2 ? common::flatfile::FilingIndicatorToNsfSource(value, true) : value, 1);
  };
  r.SourceCode = nsfLetter("PAYSOURCE");
  // SourceCode must be set before this line, because it stands in when the edit code is lacking.
  r.ClaimEditCode = payers.Has("PAYCLMEDIT") ? nsfLetter("PAYCLMEDIT") : r.SourceCode;
  r.Local1 = cut(payers.Text("PAYLOCAL1"), 40);
  r.Local2 = cut(payers.Text("PAYLOCAL2"), 40);
  info = std::move(r);
}

}  // namespace

// The span is worked out once per table handle, and the same addresses are returned while the
// record buffer's contents change from row to row. With fields at offsets 10 (length 5) and 40
// (length 8) it covers offsets 10 to 47, 38 bytes. Fields lying between the named ones are
// included, so a change in one of them merely causes an extra read.
std::string_view RowBytes::Of(const BoundTable& table) {
  const DATA4 data = table.data();
  if (data != data_) {
    // Reset before the search, so a handle whose fields cannot be spanned keeps the empty answer
    // and is not searched again.
    data_ = data;
    at_ = nullptr;
    size_ = 0;
    const char* first = nullptr;
    const char* last = nullptr;
    bool inRow = data != 0;
    for (const std::string_view name : names_) {
      const FIELD4 f = table.Field(name);
      if (f == 0) continue;  // a field the structure lacks reads as empty
      const char* at = f4ptr(f);
      inRow = at != nullptr && f4type(f) != 'M';
      // One field outside the row spoils the whole span: comparing the others could not show that
      // this one had changed.
      if (!inRow) break;
      if (first == nullptr || at < first) first = at;
      if (last == nullptr || at + f4len(f) > last) last = at + f4len(f);
    }
    // With none of the names in the table first is still null, and the view stays empty.
    // KeptRowRead takes an empty view as a reason to read every time.
    if (inRow && first != nullptr) {
      at_ = first;
      size_ = static_cast<std::size_t>(last - first);
    }
  }
  return {at_, size_};
}

bool ReadProviderInfo(const BoundTable& p, ProviderFields& fields, std::int32_t recordSequence, std::string_view lob,
                      std::string_view intermediaryCode, bool zeroFillZip, TProviderInfoRecord& r) {
  if (!seekProvider(p, recordSequence)) return false;
  readProvider(p, fields, lob, intermediaryCode, zeroFillZip, r);
  return true;
}

bool ReadProviderInfo(const BoundTable& p, ProviderFields& fields, KeptProviderRead& kept, std::int32_t recordSequence,
                      std::string_view lob, std::string_view intermediaryCode, bool zeroFillZip,
                      TProviderInfoRecord& r) {
  if (!seekProvider(p, kept, recordSequence)) return false;
  // Holds the arguments that shape the record besides the row, for example "MCB|00803Z" with zero
  // filling on. Another argument that readProvider comes to depend on must be added here, or a
  // record made under its old value would be handed out again.
  std::string inputs(lob);
  inputs.append(1, '|').append(intermediaryCode).append(1, zeroFillZip ? 'Z' : '-');
  kept.Take(p, inputs, r, [&](TProviderInfoRecord& to) {
    readProvider(p, fields, lob, intermediaryCode, zeroFillZip, to);
  });
  return true;
}

bool ReadPayerInfo(const BoundTable& payers, std::string_view payerId, std::string_view lob, TPayerInfoRecord& info) {
  if (!seekPayer(payers, payerId, lob, "BY_IDLOB")) return false;
  readPayer(payers, info);
  return true;
}

// The kept record is compared and copied back where needed, since SetSubmissionPayerSequence may
// have changed the claim's payer codes after the last read.
bool ReadPayerInfo(const BoundTable& payers, KeptPayerRead& kept, std::string_view payerId, std::string_view lob,
                   TPayerInfoRecord& info) {
  if (!seekPayer(payers, payerId, lob, kept.Tag)) return false;
  // The record is the row's alone: the ID and LOB only find it.
  kept.Take(payers, {}, info, [&](TPayerInfoRecord& to) { readPayer(payers, to); });
  return true;
}

bool ReadUpinInfo(const BoundTable& upin, std::string_view id, TUPINSelection& info) {
  if (!upin.IsOpen()) return false;
  // Spaces around the ID are trimmed before padding; a leading one would shift the key.
  const std::string key = fieldWidthCut(upin, "UPIN", common::Trim(id));
  bool found = false;
  {
    // The block ends the scope, and so restores the tag, before the fields are read.
    TagScope scope(upin.data(), "BYUPIN");
    found = prepcore::SeekFirstLiveRow(upin.data(), key, [] { return true; });
  }
  if (!found) return false;
  // The values are positional, so their order must follow the members of TUPINSelection; the
  // leading true marks the physician as found.
  info = {true,
          upin.Text("LASTNAME"),
          upin.Text("FIRSTNAME"),
          upin.Text("MI"),
          upin.Text("ADDRESS1"),
          upin.Text("ADDRESS2"),
          upin.Text("CITY"),
          upin.Text("STATE"),
          upin.Text("ZIP"),
          upin.Text("PHONE")};
  return true;
}

// Call it after the payer record is read: an empty code in the claim payer row leaves the letter
// from the payer table standing.
void SetSubmissionPayerSequence(const BoundTable& cp, int slot, const SubmissionPayerContext& ctx,
                                PreparedClaim& claim) {
  claim.SubmissionPayerSlot = slot;
  claim.SubmissionPayerRow = cp.Row();
  // The field's width goes to the conversion along with the code; a table without the field counts
  // as width 1.
  const FIELD4 source = cp.Field("CP_PAYSRC");
  const int width = source != 0 ? static_cast<int>(f4len(source)) : 1;
  if (const std::string_view code = cp.TextView("CP_PAYSRC"); !code.empty())
    claim.Payer.SourceCode = cut(common::flatfile::ConvertSourceOfPaymentCode(code, false, width), 1);
  // Comes after the conversion, so it also turns a "Z" that came from the payer table into "C".
  if (ctx.AnsiOutput && ctx.ClaimLob == "MCB" && claim.Payer.SourceCode == "Z") claim.Payer.SourceCode.assign(1, 'C');
  if (const std::string_view edit = cp.TextView("CP_EDITIND"); !edit.empty())
    claim.Payer.ClaimEditCode = cut(common::flatfile::ConvertSourceOfPaymentCode(edit, false, width), 1);
  // Only the request's side is trimmed here, so ClaimPayer has to arrive without surrounding
  // spaces to match.
  if (ctx.Request != nullptr && ctx.ClaimPayer == common::TrimView(ctx.Request->PayerID.Get()))
    ctx.Request->PayerName.Set(cp.Text("CP_PAYNAME"));
}

// Must keep pace with LoadPayerMspInfo: a member filled there but not cleared here would carry one
// claim's amounts into the next.
void ClearPayerMspInfo(TPayerMSPInfoRecord& record) {
  // As a new record, the texts keeping their storage: most claims have no
  // other payer to fill them.
  record.MspType.clear();
  record.Discount = record.Disallowed = record.Allowed = record.Deductible = record.Coinsurance = record.Paid =
      record.OtherAmount = 0;
  record.ZeroPay.clear();
  for (std::string& text : record.Adjudication) text.clear();
  for (std::string& text : record.Remark) text.clear();
  record.AdjudicationDate = 0;
  record.Adjustments.clear();
  record.AmountCodes.clear();
}

void LoadPayerMspInfo(const BoundTable& cp, const prepcore::OtherPayerTables& cob, double claim, bool cobIndicator,
                      int index, TPayerMSPInfoRecord& r) {
  r.MspType = cp.Text("CP_MSPTYP");
  r.Discount = cp.Number("CP_DISCC");
  r.Disallowed = cp.Number("CP_DISO");
  r.Allowed = cp.Number("CP_ALLOW");
  r.Deductible = cp.Number("CP_DEDUCT");
  r.Coinsurance = cp.Number("CP_COINS");
  r.Paid = cp.Number("CP_PAID");
  r.OtherAmount = cp.Number("CP_OTAF");
  r.ZeroPay = cp.Text("CP_ZROPAY");
  // By literal name: a name built per call is a new lookup each time.
  static constexpr const char* kAdjudications[] = {"CP_ADJUD1", "CP_ADJUD2", "CP_ADJUD3"};
  static constexpr const char* kRemarks[] = {"CP_REMRK1", "CP_REMRK2", "CP_REMRK3", "CP_REMRK4", "CP_REMRK5"};
  // The record's array sets the number of rounds, so the name list needs at least as many entries
  // as the array; the same holds for the remarks.
  for (std::size_t i = 0; i < r.Adjudication.size(); ++i) r.Adjudication[i] = cp.Text(kAdjudications[i]);
  for (std::size_t i = 0; i < r.Remark.size(); ++i) r.Remark[i] = cp.Text(kRemarks[i]);
  r.AdjudicationDate = prepcore::DateFromYmdText(cp.Text("CP_ADJDT"));
  // Both lists are emptied before the early return, so a claim without COB data does not keep the
  // lists of the claim before.
  r.Adjustments.clear();
  r.AmountCodes.clear();
  if (!cob.HasCob() || !cobIndicator) return;
  // Any index other than 1 is treated as the second payer.
  cob.LoadClaimAdjustments(claim, index == 1 ? "CP" : "CS", r.Adjustments);
  cob.LoadClaimAmounts(claim, index == 1 ? "MP" : "MS", r.AmountCodes);
}

}  // namespace profprepare
