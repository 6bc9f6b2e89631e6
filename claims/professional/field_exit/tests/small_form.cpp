/*
 * Assembles the control table of a reduced claim form, with the panels, names, fields and tags
 * that the field exit works from. Header controls name their table field directly, while row
 * controls carry a linked field with the row number in brackets. Header and payer controls take
 * tab orders from one running counter, grid cells ask the table for the next one, and later groups
 * use fixed numbers from 500 up.
 */
#include "claims/professional/field_exit/tests/small_form.h"

#include "core/forms/control_tag.h"

namespace claims::professional::field_exit::testing_support {

using framework::ControlClass;
using framework::ControlSpec;
using framework::RowColumn;
using framework::RowStem;

framework::ControlTable SmallProfessionalForm() {
  framework::ControlTable t("frmClaimEntry1500");
  int tab = 0;
  // Setting fieldName marks the control as bound to the claim header. The payer and line controls
  // below leave it empty and set linkedField instead, which sends their values to a row.
  auto header = [&](const char* name, const char* field, ControlClass cls, std::uint32_t tag = 0) {
    t.add({.name = name, .cls = cls, .parent = "ScrollBoxPatient", .tabOrder = tab++, .tag = tag, .fieldName = field,
           .handlers = framework::hrExit});
  };
  t.add({.name = "ScrollBoxPatient", .cls = ControlClass::Panel});
  header("LOB", "C_LOB", ControlClass::Edit);
  header("PatDOB", "C_PATDOB", ControlClass::DateEdit);
  header("AccidentDate", "C_ACCDATE", ControlClass::DateEdit);
  // The last argument sets the same flag as in the tag named future, which ServDateThru uses.
  header("ReturnToWork", "C_RETOWORK", ControlClass::DateEdit, core::forms::MakeControlTag(0, 0, false, false, false, true));
  header("BillProviderID", "C_BILLPROV", ControlClass::Edit);
  header("BillProviderRecSeq", "C_BILLSEQ", ControlClass::NumEdit);
  header("BillProviderType", "C_BILLTYPE", ControlClass::Edit);
  header("BillProviderPayerID", "C_BILLPAY", ControlClass::Edit);
  header("BillProviderGroupNum", "C_BILLGPNO", ControlClass::Edit);
  header("BillProviderNPI", "C_BILLNPI", ControlClass::Edit);
  header("TotalTotChgs", "C_TOTCHGS", ControlClass::NumEdit);
  t.add({.name = "ScrollBoxPayer", .cls = ControlClass::Panel});
  // The tags of the payers do not overlap: the main controls get 21, 22 and 23, and PayerLOB gets
  // 24, 25 and 26.
  for (int p = 1; p <= 3; ++p) {
    const std::string n = std::to_string(p);
    const std::uint32_t main = core::forms::MakeControlTag(20 + p, 0, false, true);
    // The payer number is added to the name and to the linked field, so PayerID for payer 2
    // becomes PayerID2 with CP_PAYID(2).
    auto payer = [&](const std::string& name, const std::string& field, ControlClass cls, std::uint32_t tag) {
      t.add({.name = name + n, .cls = cls, .parent = "ScrollBoxPayer", .tabOrder = tab++, .tag = tag,
             .linkedField = field + "(" + n + ")", .handlers = framework::hrExit});
    };
    payer("PayerID", "CP_PAYID", ControlClass::Edit, main);
    payer("InsDOB", "CP_DOB", ControlClass::DateEdit, main);
    payer("InsPhone", "CP_IPHONE", ControlClass::PhoneEdit, main);
    payer("PayerLOB", "CP_PAYLOB", ControlClass::Edit, core::forms::MakeControlTag(23 + p, 0));
  }
  t.add({.name = "ScrollBoxLines", .cls = ControlClass::Panel});
  const std::uint32_t line = core::forms::MakeControlTag(200, 0, false, true);
  const std::uint32_t future = core::forms::MakeControlTag(200, 0, false, true, false, true);
  // The # marks the place of the row number, so the third row of ProcCode# is the control
  // ProcCode3.
  auto cell = [&](const char* name, const char* field, ControlClass cls, std::uint32_t tag, int decimals = 0) {
    return RowColumn{ControlSpec{.name = std::string(name) + "#", .cls = cls, .parent = "ScrollBoxLines",
                                 .tabOrder = framework::ControlTable::kNextTabOrder, .tag = tag,
                                 .linkedField = std::string(field) + "(#)", .decimals = decimals,
                                 .handlers = framework::hrExit},
                     1};
  };
  t.addRows(RowStem{.group = "lines",
                    .columns = {cell("ServDateFrom", "L_FROM", ControlClass::DateEdit, line),
                                cell("ServDateThru", "L_TO", ControlClass::DateEdit, future),
                                cell("ProcCode", "L_HCPCS", ControlClass::Edit, line),
                                cell("Charges", "L_CHARGES", ControlClass::NumEdit, line, 2)},
                    .count = 6});
  t.add({.name = "ScrollBoxLineExt", .cls = ControlClass::Panel});
  // Without a row number in its linked field, this control belongs to whichever line is current.
  t.add({.name = "ShippedDate", .cls = ControlClass::DateEdit, .parent = "ScrollBoxLineExt", .tabOrder = 500,
         .linkedField = "LA_SHIPDDT", .handlers = framework::hrExit});
  // The COB line frame's first SVD row and CAS row, and a payer's reference number.
  t.add({.name = "ScrollBoxLineCOB", .cls = ControlClass::Panel});
  // The 1 in the linked field is the row shown in the frame, not a line number. The line comes
  // from the document's current line.
  t.add({.name = "LineSvdPaidAmount1", .cls = ControlClass::NumEdit, .parent = "ScrollBoxLineCOB", .tabOrder = 510,
         .tag = core::forms::MakeControlTag(300, 0), .linkedField = "LC_PAIDAMT(1)", .decimals = 2,
         .handlers = framework::hrExit});
  t.add({.name = "LineSvdAdjDate", .cls = ControlClass::DateEdit, .parent = "ScrollBoxLineCOB", .tabOrder = 511,
         .linkedField = "LC_PAYDT", .handlers = framework::hrExit});
  t.add({.name = "LineSvdCasGroup1", .cls = ControlClass::Edit, .parent = "ScrollBoxLineCOB", .tabOrder = 512,
         .tag = core::forms::MakeControlTag(310, 0), .linkedField = "CO_GRPCD(1),CL", .handlers = framework::hrExit});
  // Two numbers in brackets give the payer and its row: payer 2, row 1.
  t.add({.name = "PayerInsRefNo21", .cls = ControlClass::Edit, .parent = "ScrollBoxPayer", .tabOrder = 513,
         .linkedField = "ID_ID(2,1),MSCP", .handlers = framework::hrExit});
  t.add({.name = "pnlButtons", .cls = ControlClass::Panel});
  // Starting at 600 puts the buttons after all the fields, the last of which has 513.
  int b = 600;
  for (const char* name : {"BtnClose", "BtnSave", "BtnSaveWithErrors", "BtnErrorList", "BtnCancelRun"})
    t.add({.name = name, .cls = ControlClass::Button, .parent = "pnlButtons", .tabOrder = b++});
  t.add({.name = "lblErrorMessage", .cls = ControlClass::Label, .parent = "pnlButtons"});
  return t;
}

}  // namespace claims::professional::field_exit::testing_support
