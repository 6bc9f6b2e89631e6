// The lookups the claim load makes for the records: the billing provider
// (BSPROV on P_RECSEQ), the claim's payer (PAYER on BY_IDLOB), the choice
// of the submission payer, the physician table (UPIN on BYUPIN) and the
// other payers' adjudication data. Every read passes deleted rows over.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/prepare_records.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/serial_numbers.h"
#include "libs/profprepare/claim_data.h"

namespace profprepare {

inline constexpr auto kProviderFieldNames = std::to_array<std::string_view>({
    "P_RECSEQ",   "P_PROVSEQ",  "P_TYPE",     "P_GRPNAME",  "P_LNAME",    "P_FNAME",   "P_MI",      "P_SUFFIX",
    "P_ADDR",     "P_ADDR2",    "P_CITY",     "P_STATE",    "P_ZIP",      "P_COUNTRY", "P_PHONE",   "P_FAX",
    "P_CONTACT",  "P_EMAIL",    "P_NPI",      "P_FEDTAXID", "P_FEDTAXTP", "P_ASSIGNED", "P_SPECIALT", "P_TAXONMY",
    "P_TAXONTP",  "P_TYPEORG",  "P_PARTICIP", "P_GRPNUM",   "P_GROUPREF", "P_ID",      "P_IDTP",    "P_ID_PAYER",
    "P_UPIN",     "P_SIGIND",   "P_SIGDATE",  "P_PYORGNM",  "P_PYLNAME",  "P_PYFNAME", "P_PYMI",    "P_PYSUFX",
    "P_PYADDR",   "P_PYADDR2",  "P_PYCITY",   "P_PYSTATE",  "P_PYZIP",    "P_PYTAXID", "P_PYTAXTP", "P_PYCNTRY",
    "P_PYNPI",    "P_PYID",     "P_PYIDTP",   "P_PYANID1",  "P_PYANTP1",  "P_PYANID2", "P_PYANTP2", "P_ANSIID1",
    "P_ANSITP1",  "P_ANSIID2",  "P_ANSITP2",  "P_FORCLEG",  "P_LOCAL1",   "P_LOCAL2",  "P_LOCAL3",  "P_LOCAL4",
    "P_LOCAL5",   "P_LOCAL6"});
// The provider row's fields, bound once for a reader that reads row after
// row of one table (it binds again for another handle).
using ProviderFields = prepcore::BoundFieldSet<kProviderFieldNames>;

// The billing provider row of the record sequence: the first live row of
// the key. IdQualifier falls back to the LOB's default qualifier.
bool ReadProviderInfo(const prepcore::BoundTable& providers, std::int32_t recordSequence, std::string_view lob,
                      std::string_view intermediaryCode, bool zeroFillZip, TProviderInfoRecord& info);
// The same through fields the caller keeps bound; `info` is written over in
// place, its texts keeping their storage.
bool ReadProviderInfo(const prepcore::BoundTable& providers, ProviderFields& fields, std::int32_t recordSequence,
                      std::string_view lob, std::string_view intermediaryCode, bool zeroFillZip,
                      TProviderInfoRecord& info);

// The bytes of a table's current row that hold the named fields, from the
// first of them to the last: a read that depends only on those fields
// gives the same answer while they stay the same. Empty when one of them is
// a memo, whose value lies outside the row.
class RowBytes {
 public:
  explicit RowBytes(std::span<const std::string_view> names) : names_(names) {}
  std::string_view Of(const prepcore::BoundTable& table);

 private:
  std::span<const std::string_view> names_;
  DATA4 data_ = 0;
  const char* at_ = nullptr;
  std::size_t size_ = 0;
};

// A tag of a table found by its name once per handle, not by name on
// every seek.
class TagByName {
 public:
  explicit TagByName(const char* name) : name_(name) {}
  const char* Name() const { return name_; }
  TAG4 Of(DATA4 data) {
    if (data != data_) {
      data_ = data;
      tag_ = data != 0 ? d4tag(data, name_) : 0;
    }
    return tag_;
  }

 private:
  const char* name_;
  DATA4 data_ = 0;
  TAG4 tag_ = 0;
};

// The key of a provider sequence (eight digits), made again only when the
// sequence changes: mostly claim after claim of one provider.
class SequenceKey {
 public:
  const std::string& Of(std::int32_t sequence) {
    if (sequence != sequence_ || key_.empty()) {
      key_ = prepcore::ZeroPaddedDigits(sequence, 8);
      sequence_ = sequence;
    }
    return key_;
  }

 private:
  std::int32_t sequence_ = -1;
  std::string key_;
};

// A reference row (provider, payer) read claim after claim: the row is
// sought every time and read again only when the seek lands on another row,
// its bytes changed, or the read's other inputs differ.
template <class Record>
class KeptRowRead {
 public:
  // With `heldAsRead` the record a Take fills stays as it left it until the
  // next Take into it (its holder only reads it): taken into again for the
  // same row, it is left alone rather than compared with the kept one.
  KeptRowRead(std::span<const std::string_view> names, bool heldAsRead) : row_(names), heldAsRead_(heldAsRead) {}
  // `inputs` are the read's other inputs as one text; `read` fills the
  // record from the current row.
  template <class Read>
  void Take(const prepcore::BoundTable& table, std::string_view inputs, Record& to, Read&& read) {
    const DATA4 data = table.data();
    const std::string_view bytes = row_.Of(table);
    const long at = d4recNo(data);
    if (valid_ && !bytes.empty() && data == data_ && at == at_ && inputs == inputs_ && bytes == bytes_) {
      if (heldAsRead_ && &to == filled_) return;
      // Mostly the record taken last time, unchanged since: comparing it
      // costs less than copying it.
      if (!(to == kept_)) to = kept_;
      filled_ = &to;
      return;
    }
    // A read that throws leaves nothing kept that names the half-read record.
    valid_ = false;
    filled_ = nullptr;
    read(to);
    filled_ = &to;
    valid_ = !bytes.empty();
    if (!valid_) return;
    data_ = data;
    at_ = at;
    inputs_.assign(inputs);
    bytes_.assign(bytes);
    kept_ = to;
  }

 private:
  RowBytes row_;
  bool heldAsRead_;
  bool valid_ = false;
  DATA4 data_ = 0;
  long at_ = 0;
  std::string inputs_, bytes_;
  Record kept_;
  const Record* filled_ = nullptr;  // the record the last Take left as kept_
};
// The payer fields ReadPayerInfo reads, and the provider identifier
// rows' fields.
inline constexpr auto kPayerFieldNames = std::to_array<std::string_view>(
    {"PAYFULDESC", "PAYRECVID", "PAYISA08", "PAYSOURCE", "PAYCLMEDIT", "PAYLOCAL1", "PAYLOCAL2"});
inline constexpr auto kProviderIdFieldNames = std::to_array<std::string_view>({"P_ID_LOB", "P_ID", "P_IDTP"});
// The claim's billing provider is only read once loaded; its payer record
// the choice of the submission payer changes.
struct KeptProviderRead : KeptRowRead<TProviderInfoRecord> {
  KeptProviderRead() : KeptRowRead(kProviderFieldNames, true) {}
  TagByName Tag{"P_RECSEQ"};
  SequenceKey Key;  // of the last record sequence sought
};
struct KeptPayerRead : KeptRowRead<TPayerInfoRecord> {
  KeptPayerRead() : KeptRowRead(kPayerFieldNames, false) {}
  TagByName Tag{"BY_IDLOB"};
};

// ReadProviderInfo through a kept read.
bool ReadProviderInfo(const prepcore::BoundTable& providers, ProviderFields& fields, KeptProviderRead& kept,
                      std::int32_t recordSequence, std::string_view lob, std::string_view intermediaryCode,
                      bool zeroFillZip, TProviderInfoRecord& info);

// The first live payer row of the ID and LOB whose usage is not "U".
bool ReadPayerInfo(const prepcore::BoundTable& payers, std::string_view payerId, std::string_view lob,
                   TPayerInfoRecord& info);
bool ReadPayerInfo(const prepcore::BoundTable& payers, KeptPayerRead& kept, std::string_view payerId,
                   std::string_view lob, TPayerInfoRecord& info);

bool ReadUpinInfo(const prepcore::BoundTable& upin, std::string_view id, TUPINSelection& info);

// With the claim payer row of the slot current: it becomes the submission
// payer, its source and edit codes replace the payer table's, and the
// request's payer name becomes its name when the claim is the request's payer.
struct SubmissionPayerContext {
  bool AnsiOutput = false;
  std::string ClaimLob, ClaimPayer;
  common::TPrepareClaimsRequest* Request = nullptr;
};
void SetSubmissionPayerSequence(const prepcore::BoundTable& claimPayers, int slot, const SubmissionPayerContext& ctx,
                                PreparedClaim& claim);

void ClearPayerMspInfo(TPayerMSPInfoRecord& record);
// From the current claim payer row, then the claim's COB lists of the
// payer ("CP"/"MP" for index 1, "CS"/"MS" for index 2).
void LoadPayerMspInfo(const prepcore::BoundTable& claimPayers, const prepcore::OtherPayerTables& cob, double claim,
                      bool cobIndicator, int index, TPayerMSPInfoRecord& record);

}  // namespace profprepare
