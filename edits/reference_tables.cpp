/*
 * Hands out lookup tables by kind, either from a set held open or through one shared scratch
 * table. OpenEditReferenceTables fills the slots, and GetEditReferenceTable falls back to the
 * scratch table when a slot is empty or closed. Callers return what they got through
 * ReleaseEditReferenceTable, which closes only the scratch table. All of this lives in one static
 * object without a lock.
 */
#include "edits/reference_tables.h"

#include <array>
#include <memory>

#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace edits {
namespace {

struct KindRow {
  int kind;
  const char* alias;
  bool keptOpen;
};

constexpr std::array<KindRow, 25> kKinds = {{
    {kRefPatient, "PATIENT", true},   {kRefPayer, "PAYER", true},       {kRefBCProv, "BCPROV", true},
    {kRefBSProv, "BSPROV", true},     {kRefCodes, "CODES", true},       {kRefCtob, "CTOB", true},
    {kRefRevCode, "REVCODE", true},   {kRefRevl, "REVL", true},         {kRefHcpcs, "HCPCS", true},
    {kRefHcpcsl, "HCPCSL", true},     {kRefMod, "MOD", true},           {kRefModl, "MODL", true},
    {kRefHhTreatment, "HHTRTMT", true}, {kRefIcd, "ICD", true},         {kRefIcd10, "ICD10", true},
    {kRefTob, "TOB", false},          {kRefUpin, "UPIN", false},        {kRefBSPrSpec, "BSPRSPEC", false},
    {kRefPos, "POS", true},           {kRefPosl, "POSL", true},         {kRefSubmit, "SUBMIT", true},
    {kRefTaxonomy, "TAXONOMY", true}, {kRefEligServiceType, "ELSRVTP", true}, {kRefCaReason, "CAREASON", true},
    {kRefRemitRemark, "REMITREM", true},
}};

const KindRow* RowOf(int kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

struct ReferenceTables {
  // Indexed directly by kind, so the size must stay above the highest kind, 27. Slots without a
  // kept kind, such as 0, 21 and 22, stay empty.
  std::array<std::unique_ptr<dbaccess::TCBTable>, 28> kept;
  std::unique_ptr<dbaccess::TCBTable> scratch;
};

ReferenceTables& tables() {
  static ReferenceTables t;
  return t;
}

dbaccess::TCBTable& Scratch() {
  auto& scratch = tables().scratch;
  if (!scratch) {
    scratch = std::make_unique<dbaccess::TCBTable>();
    scratch->DataBaseName = core::kMainDataBaseName;
    scratch->OpenMode = dbaccess::TOpenMode::omReadOnly;
  }
  return *scratch;
}

}  // namespace

const char* EditReferenceAlias(int kind) {
  const KindRow* row = RowOf(kind);
  return row ? row->alias : nullptr;
}

void OpenEditReferenceTables() {
  const bool optimize = !core::settings().DisableReferenceTableOptimization;
  for (const KindRow& row : kKinds) {
    if (!row.keptOpen) continue;
    auto& slot = tables().kept[static_cast<std::size_t>(row.kind)];
    // A table that is already open is left alone, so calling this again only fills the gaps.
    if (slot && slot->IsOpen()) continue;
    auto table = std::make_unique<dbaccess::TCBTable>();
    table->DataBaseName = core::kMainDataBaseName;
    table->SetFileAlias(row.alias);
    if (row.kind != kRefBSProv) table->OpenMode = dbaccess::TOpenMode::omReadOnly;
    table->Open();
    if (optimize) d4optimize(table->DataHandle(), 1);
    // The slot takes the table only after it has opened. If Open throws, the new table is
    // destroyed and the slot keeps what it had.
    slot = std::move(table);
  }
}

void CloseEditReferenceTables(bool doClose) {
  if (!doClose) return;
  for (auto& slot : tables().kept) {
    if (slot) slot->Close();
    slot.reset();
  }
  // The scratch object itself survives with its database name and mode; only its file is closed,
  // and the next request reopens it.
  if (tables().scratch) tables().scratch->Close();
}

dbaccess::TCBTable* GetEditReferenceTable(int kind, const std::string& tagName) {
  if (kind >= 0 && kind < static_cast<int>(tables().kept.size())) {
    auto& slot = tables().kept[static_cast<std::size_t>(kind)];
    if (slot && slot->IsOpen()) {
      // A kept table is shared by its callers, so the tag is whatever the last request chose. It
      // is changed only when it differs.
      if (slot->GetTagName() != tagName) slot->SetTag(tagName);
      return slot.get();
    }
  }
  // There is one scratch table for all kinds that are not kept: a second such request closes the
  // first one's file, and the pointer handed out earlier then shows the new table.
  dbaccess::TCBTable& scratch = Scratch();
  if (scratch.IsOpen()) scratch.Close();
  if (const char* alias = EditReferenceAlias(kind)) scratch.SetFileAlias(alias);
  scratch.Open();
  scratch.SetTag(tagName);
  return &scratch;
}

void ReleaseEditReferenceTable(dbaccess::TCBTable* table) {
  // A kept table passes through here untouched, so callers can release whatever they were given.
  if (table != nullptr && table == tables().scratch.get()) table->Close();
}

bool EditReferenceTableKept(int kind) {
  if (kind < 0 || kind >= static_cast<int>(tables().kept.size())) return false;
  const auto& slot = tables().kept[static_cast<std::size_t>(kind)];
  return slot && slot->IsOpen();
}

}  // namespace edits
