/*
 * Opens the provider taxonomy and specialty lists, either for upkeep or for picking a row. Each
 * window is built on its table's shared member, which supplies columns, texts and rules, so little
 * is left to do here. A pick hands the frame a callback that copies the chosen row into the
 * caller's record. Found is cleared at the start and set only in that callback, so it stays false
 * when no row is chosen.
 */
#include "core/core_state.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "reference/lookups/lookup_support.h"
#include "reference/codes/providers/provider_code_members.h"
#include "reference/codes/providers/provider_practice_areas.h"
#include "reference/codes/providers/provider_taxonomy.h"

namespace reference::codes::providers {

using dbaccess::TrimBlanks;

using lookups::RowFields;


TfrmProvTaxonomyUp::TfrmProvTaxonomyUp(QWidget* parent) : frame::CodeUpDialog(ProvTaxonomyMember(), parent) {}
TfrmProvTaxonomyList::TfrmProvTaxonomyList(QWidget* parent)
    : frame::CodeListWindow(ProvTaxonomyMember(), core::core(), parent) {}

void MaintainProviderTaxonomy() {
  TfrmProvTaxonomyList window;
  frame::RunMaintenance(window);
}

bool SelectProviderTaxonomy(const TProvTaxonomySelectionOptions& Options, TProvTaxonomySelection& Taxonomy) {
  // Only Found is reset; the text fields keep their old contents after a cancel.
  Taxonomy.Found = false;
  TfrmProvTaxonomyList window;
  // Blanks around the start code are removed first, so " 207RB " is looked up as 207RB.
  return frame::RunSelectRow(window, Options.AllowMaintenance, TrimBlanks(Options.StartCode),
                             [&](dbaccess::TCBDataSet& row) {
                               const RowFields f(row);
                               Taxonomy.Found = true;
                               Taxonomy.Code = f.TrimmedRight("TX_CODE");
                               Taxonomy.Classification = f.TrimmedRight("TX_CLASS");
                               Taxonomy.Specialization = f.TrimmedRight("TX_SUBCLS");
                             });
}

TfrmProvSpecialtyUp::TfrmProvSpecialtyUp(QWidget* parent) : frame::CodeUpDialog(ProvSpecialtyMember(), parent) {}
TfrmProvSpecialtyList::TfrmProvSpecialtyList(QWidget* parent)
    : frame::CodeListWindow(ProvSpecialtyMember(), core::core(), parent) {}

void MaintainProviderSpecialties() {
  TfrmProvSpecialtyList window;
  frame::RunMaintenance(window);
}

bool SelectProviderSpecialty(const TProvSpecialtySelectionOptions& Options, TProvSpecialtySelection& Specialty) {
  Specialty.Found = false;
  TfrmProvSpecialtyList window;
  // The callback captures by reference and copies the fields out, because the window is local and
  // is gone when this routine returns.
  return frame::RunSelectRow(window, Options.AllowMaintenance, TrimBlanks(Options.StartCode),
                             [&](dbaccess::TCBDataSet& row) {
                               const RowFields f(row);
                               Specialty.Found = true;
                               Specialty.Code = f.TrimmedRight("SP_CODE");
                               Specialty.Description = f.TrimmedRight("SP_DESC");
                             });
}

}  // namespace reference::codes::providers
