// The two ESRD pages of the entry form with their grids, as a control table
// for the grid tests.
#pragma once

#include "attachments/medical/esrd_grid_controls.h"

namespace attachments::medical::testing {

inline claims::framework::ControlTable EsrdPages() {
  using claims::framework::ControlClass;
  claims::framework::ControlTable t("frmEsrdGrids");
  t.add({.name = "PageControl1", .cls = ControlClass::PageControl});
  t.add({.name = "tabEsrdGeneral", .cls = ControlClass::Page, .parent = "PageControl1",
         .caption = "General Info && Lab Tests"});
  t.add({.name = "tabEsrdMedicalDocs", .cls = ControlClass::Page, .parent = "PageControl1",
         .caption = "Medical Documentation"});
  AddEsrdLabTestGrid(t, "tabEsrdGeneral");
  AddEsrdMedDocGrid(t, "tabEsrdMedicalDocs");
  return t;
}

}  // namespace attachments::medical::testing
