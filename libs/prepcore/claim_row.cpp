/*
 * Takes one process row to its outcome and adds its charges to the run's totals on each return; an
 * exception leaves them out. ClaimRowFields binds the columns once, and ProcessClaimRow reads them
 * and calls the caller's steps in the order locked, load, write.
 */
#include "libs/prepcore/claim_row.h"

#include <cstdio>

#include "libs/prepcore/process_order.h"
#include "libs/prepcore/serial_numbers.h"

namespace prepcore {

ClaimRowFields::ClaimRowFields(const PrepareRunContext& ctx, const PrepareTable& t)
    : locked(ctx.Field(t, "LOCKED")),
      media(ctx.Field(t, "C_MEDIA")),
      charges(ctx.Field(t, "C_TOTCHGS")),
      serial(ctx.Field(t, "SERIAL")),
      batch(ctx.Field(t, "BATCH")) {
  const BoundTable bound(ctx.session, t.data);
  mediaText = bound.Bind("C_MEDIA");
  chargesNumber = bound.Bind("C_TOTCHGS");
}

RowOutcome ProcessClaimRow(PrepareRunContext& ctx, const ClaimRowFields& f, const ClaimRowSteps& steps) {
  const double charges = f.chargesNumber.Number();
  // A null LOCKED handle counts as not locked, and none of the steps is called.
  if (f.locked == 0 || f4true(f.locked) != 1) {
    ctx.totals.Skipped.Add(charges);
    return {};
  }
  if (steps.locked) steps.locked();
  if (f.mediaText.TextView() != "E") {
    ctx.totals.NonElectronic.Add(charges);
    ctx.totals.Prepared.Add(charges);
    return {true, 0};
  }
  const int code = steps.load();
  if (code != 0) {
    ctx.totals.Skipped.Add(charges);
    return {true, code};
  }
  const std::int32_t batch = steps.write();
  // "%06d", which for a number not below zero is its zero-padded digits.
  std::string serial;
  // 42 becomes "000042"; the other branch counts the minus in the width, so -42 becomes "-00042".
  if (ctx.request.SerialNumber >= 0) {
    serial = ZeroPaddedDigits(ctx.request.SerialNumber, 6);
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", static_cast<int>(ctx.request.SerialNumber));
    serial = text;
  }
  AssignProcessText(f.serial, serial);
  // A null BATCH handle is passed over; a failed assignment throws before the row is totalled.
  if (f.batch != 0 && f4assignInt(f.batch, batch) < 0) throw ProcessTableError("Writing the process table");
  ctx.totals.Written.Add(charges);
  ctx.totals.Prepared.Add(charges);
  return {true, 0};
}

}  // namespace prepcore
