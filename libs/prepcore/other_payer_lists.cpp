#include "libs/prepcore/other_payer_lists.h"

#include <cstdio>

#include "libs/prepcore/keyed_rows.h"
#include "libs/prepcore/prepare_table.h"

namespace prepcore {

namespace {

double number(FIELD4 f) { return f != 0 ? f4double(f) : 0.0; }
int whole(FIELD4 f) { return static_cast<int>(number(f)); }

}  // namespace

std::string SequenceKey(int sequence) {
  char key[24];
  std::snprintf(key, sizeof key, "%-5.5d", sequence);
  return key;
}

platform::delphi::TDateTime DateFromYmdText(std::string_view text) {
  if (text.size() < 8) return 0;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t at = 0;
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < widths[p]; ++i, ++at) {
      const char c = text[at];
      if (c < '0' || c > '9') return 0;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  const auto date = platform::delphi::TryEncodeDate(parts[0], parts[1], parts[2]);
  return date ? *date : 0;
}

OtherPayerTables::OtherPayerTables(CODE4 session, DATA4 cob, DATA4 lineAdjudications)
    : cob_(cob), lines_(lineAdjudications) {
  if (cob_ != 0) {
    coSeqA_ = BindField(session, cob_, "CO_LNSEQA");
    coSeqB_ = BindField(session, cob_, "CO_LNSEQB");
    coSeqC_ = BindField(session, cob_, "CO_LNSEQC");
    coGroup_ = BindField(session, cob_, "CO_GRPCD");
    coReason_ = BindField(session, cob_, "CO_RSNCD");
    coAmount_ = BindField(session, cob_, "CO_AMOUNT");
    coUnits_ = BindField(session, cob_, "CO_UNITS");
    coAmountCode_ = BindField(session, cob_, "CO_AMTCD");
  }
  if (lines_ != 0) {
    lcLine_ = BindField(session, lines_, "LC_LINE");
    lcSvd_ = BindField(session, lines_, "LC_SVDLN");
    lcPayTp_ = BindField(session, lines_, "LC_PAYTP");
    lcProc_ = BindField(session, lines_, "LC_PROC");
    lcProcTp_ = BindField(session, lines_, "LC_PROCTP");
    lcMod1_ = BindField(session, lines_, "LC_MOD1");
    lcMod2_ = BindField(session, lines_, "LC_MOD2");
    lcMod3_ = BindField(session, lines_, "LC_MOD3");
    lcMod4_ = BindField(session, lines_, "LC_MOD4");
    lcPaid_ = BindField(session, lines_, "LC_PAIDAMT");
    lcUnits_ = BindField(session, lines_, "LC_PDUNITS");
    lcRef_ = BindField(session, lines_, "LC_LNREF");
    lcDesc_ = BindField(session, lines_, "LC_PROCDES");
    lcDate_ = BindField(session, lines_, "LC_PAYDT");
    lcOwed_ = BindField(session, lines_, "LC_PATOWED");
  }
}

void OtherPayerTables::LoadClaimAdjustments(double claim, std::string_view type, CasList& list) const {
  ForEachLiveRow(cob_, ClaimKeyRight(claim) + std::string(type), [&] {
    list.emplace(SequenceKey(whole(coSeqC_)),
                 TCasInfoRecord{GetFieldText(coGroup_), GetFieldText(coReason_), number(coAmount_), number(coUnits_)});
  });
}

void OtherPayerTables::LoadClaimAmounts(double claim, std::string_view type, AmtMoaList& list) const {
  ForEachLiveRow(cob_, ClaimKeyRight(claim) + std::string(type), [&] {
    list.emplace(SequenceKey(whole(coSeqC_)), TAmtMoaInfoRecord{GetFieldText(coAmountCode_), number(coAmount_)});
  });
}

void OtherPayerTables::LoadLineAdjudications(double claim, int line, LineSvdList& list) const {
  if (lines_ == 0) return;
  char lineKey[16];
  std::snprintf(lineKey, sizeof lineKey, "%5d", line);
  ForEachLiveRow(lines_, ClaimKeyRight(claim) + lineKey, [&] {
    TLineSvdInfoRecord r;
    r.PayerType = GetFieldText(lcPayTp_);
    r.Procedure = GetFieldText(lcProc_);
    r.ProcedureQualifier = GetFieldText(lcProcTp_);
    r.Modifier1 = GetFieldText(lcMod1_);
    r.Modifier2 = GetFieldText(lcMod2_);
    r.Modifier3 = GetFieldText(lcMod3_);
    r.Modifier4 = GetFieldText(lcMod4_);
    r.PaidAmount = number(lcPaid_);
    r.PaidUnits = number(lcUnits_);
    r.LineReference = GetFieldText(lcRef_);
    r.ProcedureDescription = GetFieldText(lcDesc_);
    r.PaidDate = DateFromYmdText(GetFieldText(lcDate_));
    r.PatientAmountOwed = number(lcOwed_);
    const int lineNo = whole(lcLine_), svd = whole(lcSvd_);
    // The walk over the COB rows moves only the COB table.
    ForEachLiveRow(cob_, ClaimKeyRight(claim) + "CL", [&] {
      if (whole(coSeqA_) == lineNo && whole(coSeqB_) == svd)
        r.Adjustments.emplace(SequenceKey(whole(coSeqC_)),
                              TCasInfoRecord{GetFieldText(coGroup_), GetFieldText(coReason_), number(coAmount_),
                                             number(coUnits_)});
    });
    list.emplace(SequenceKey(lineNo) + SequenceKey(svd), std::move(r));
  });
}

}  // namespace prepcore
