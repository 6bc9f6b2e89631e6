#include "libs/profprepare/professional_run.h"

#include "libs/prepcore/row_loop.h"

namespace profprepare {

namespace {

class ProfessionalRows : public prepcore::ProcessRowHooks {
 public:
  ProfessionalRows(const prepcore::PrepareRunContext& ctx, const prepcore::PrepareTable& table)
      : locked_(ctx.Field(table, "LOCKED")),
        media_(ctx.Field(table, "C_MEDIA")),
        totalCharges_(ctx.Field(table, "C_TOTCHGS")) {}

  prepcore::RowOutcome ProcessRow(prepcore::PrepareRunContext& ctx) override {
    const double charges = totalCharges_ != 0 ? f4double(totalCharges_) : 0.0;
    if (locked_ == 0 || f4true(locked_) != 1) {
      ctx.totals.Skipped.Add(charges);
      return {};
    }
    if (prepcore::GetFieldText(media_) != "E") {
      ctx.totals.NonElectronic.Add(charges);
      ctx.totals.Prepared.Add(charges);
      return {true, 0};
    }
    ctx.library.SetRuntimeMessage(kClaimRecordsNotWritten);
    ctx.totals.Skipped.Add(charges);
    return {true, prepcore::kPrepareRuntimeMessage};
  }

 private:
  FIELD4 locked_, media_, totalCharges_;
};

class ProfessionalRun : public prepcore::PrepareRunHooks {
 public:
  int OpenTables(prepcore::PrepareRunContext& ctx) override {
    processTable_ = ctx.OpenTable(kProcessTableName, "CLIST");
    return prepcore::kPrepareSuccess;
  }

  int Run(prepcore::PrepareRunContext& ctx) override {
    ctx.request.FileSequence = std::int32_t{1};
    ProfessionalRows rows(ctx, processTable_);
    return prepcore::RunProcessRows(ctx, processTable_, rows);
  }

 private:
  prepcore::PrepareTable processTable_;
};

}  // namespace

std::unique_ptr<prepcore::PrepareRunHooks> MakeProfessionalRun() { return std::make_unique<ProfessionalRun>(); }

}  // namespace profprepare
