// The insurance group of one payer sequence of a claim: DA0 (payer and
// insured), DA1 (payer address and the earlier payer's amounts), DA2
// (insured and employer), DAM (the payer's reference identifiers, ANSI
// output), then, for payers 01 and 02 of an ANSI claim with coordination of
// benefits, the adjustment records DC0-DC2.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/literal_text.h"
#include "libs/prepcore/payer_id_map.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/receiver_value_rules.h"
#include "libs/profprepare/claim_data.h"
#include "libs/profprepare/row_fields.h"
#include "libs/profprepare/scope_answers.h"

namespace profprepare {

inline constexpr auto kPayerRowFieldNames = std::to_array<std::string_view>({
    "CP_ANSICVT", "CP_ASNBEN", "CP_CHSBRA", "CP_CHSGRD", "CP_CHSSTA", "CP_CLOFF", "CP_CONAGI", "CP_DOB",
    "CP_EADDR1", "CP_EADDR2", "CP_ECITY", "CP_EFFDAT", "CP_EID", "CP_ENAME", "CP_ESTAT", "CP_ESTATE", "CP_EZIP",
    "CP_FNAME", "CP_GEN", "CP_GRPNM", "CP_GRPNO", "CP_IADDR1", "CP_IADDR2", "CP_ICITY", "CP_ICNTACT",
    "CP_ICNTRY", "CP_ILOCID", "CP_INSID", "CP_INSTYP", "CP_IPHNEXT", "CP_IPHONE", "CP_ISTATE", "CP_IZIP",
    "CP_LNAME", "CP_MCDID", "CP_MI", "CP_PADDR1", "CP_PADDR2", "CP_PATID", "CP_PAYID", "CP_PAYNAME",
    "CP_PAYSRC", "CP_PCITY", "CP_PPO", "CP_PPOHMO", "CP_PRIAUT", "CP_PSTATE", "CP_PZIP", "CP_RELINS",
    "CP_RETIRE", "CP_SEX", "CP_SIGSRC", "CP_SPOUSR", "CP_SUPINS", "CP_TERDAT"
});
inline constexpr auto kPayerHeaderFieldNames = std::to_array<std::string_view>({
    "C_BALDUE", "C_LOC19", "C_PATSEX", "C_RELINFO"
});

// The fields the group reads of the payer row and the claim header.
struct PayerGroupFields {
  RowFieldSet<kPayerRowFieldNames> Payer;
  RowFieldSet<kPayerHeaderFieldNames> Header;
  void BindTo(const RowFields& header, const RowFields& payerRow) {
    Header.BindTo(header);
    Payer.BindTo(payerRow);
  }
};

// What every payer group of a claim asks of the options and the receiver
// rules: found once a claim. The NSF switches read false for ANSI output.
struct PayerGroupSettings {
  bool SignLast = false, ZeroFillZip = false, ConvertSourceZToC = false, TrimPayerIdExtensions = false;
  bool PrependSourceCode = false, StrictNsfNumbers = false, AnsiRelationship = false;
  // The code in the lists A to D of intermediary_lists.h.
  bool ListA = false, ListB = false, ListC = false, ListD = false;
  // The rules' picks, in the rule tables.
  std::string_view MspMode, GroupMode, SignatureMode, NoteMode;
};

struct PayerGroupInput;
PayerGroupSettings PayerGroupSettingsFor(const PayerGroupInput& input);

struct PayerGroupInput {
  const RowFields* Header = nullptr;  // the claim's BSCLAIM row
  const RowFields* PayerRow = nullptr;  // the payer's BSCPAYER row
  // The run's, kept from group to group; none: bound for the group alone.
  PayerGroupFields* Fields = nullptr;
  // The claim's, made by PayerGroupSettingsFor for its Code, Lob, output
  // and options; none: found for the group alone.
  const PayerGroupSettings* Settings = nullptr;
  // Its identifier lists lose the contract entries, its writer values and
  // the earlier payers' lists gain what these records derive.
  PreparedClaim* Claim = nullptr;
  const prepcore::PrepareOptions* Options = nullptr;
  const prepcore::PayerIdMap* PayerIds = nullptr;
  prepcore::ReceiverValueCache* ReceiverValues = nullptr;  // the run's picks; none: picked each time
  // The run's kept answers: the option lists' for Lob and ClaimPayerId (in
  // use for them) and the code lists'; none: each list is read.
  ScopeAnswers* Answers = nullptr;
  prepcore::LiteralText Code, Lob;
  std::string ClaimPayerId, Pcn;
  prepcore::LiteralText VersionNational;  // the submitter's
  bool AnsiOutput = false;
  int Ordinal = 0;
  int Payer = 1;  // the payer sequence, 1 to 3
  bool Da2Switch = true;  // the claim's LOB entry includes DA2
};

struct PayerGroupRecords {
  std::vector<prepcore::FlatRecord> Records;  // in file order
  int CountedRecords = 0;                     // DA0 to DAM; the DC records count nowhere
  double PaidAmount = 0;                      // what DA1 reports as paid
};

PayerGroupRecords BuildPayerGroup(const PayerGroupInput& input);
// The same, each record handed to `out` as it is built (a file takes it
// in place); Records stays empty.
PayerGroupRecords BuildPayerGroup(const PayerGroupInput& input, prepcore::FlatRecordSink out);

}  // namespace profprepare
