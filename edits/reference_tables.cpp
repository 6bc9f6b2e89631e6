#include "edits/reference_tables.h"

#include <sys/stat.h>

#include <array>
#include <memory>
#include <string>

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

// What a file was when a table was opened on it: a file rewritten or
// replaced since (size, time or inode moved) is opened afresh.
struct FileStamp {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec written{};
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
  stamp.known = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.written = st.st_mtim;
  return stamp;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.written.tv_sec == b.written.tv_sec && a.written.tv_nsec == b.written.tv_nsec;
}

// The type-of-bill table, held between its lookups while the reference
// tables are open and its files stay as they were: the type-of-bill checks
// seek it claim after claim, and opening it for every seek cost more than
// the seek.
struct HeldTable {
  std::unique_ptr<dbaccess::TCBTable> table;
  FileStamp data, index;
  bool inUse = false;

  bool Fresh() const {
    return table && table->IsOpen() && SameStamp(data, StampOf(table->GetDataFileName())) &&
           SameStamp(index, StampOf(table->GetIndexFileName()));
  }
  void Close() {
    if (table) table->Close();
    table.reset();
    inUse = false;
  }
};

struct ReferenceTables {
  std::array<std::unique_ptr<dbaccess::TCBTable>, 28> kept;
  std::unique_ptr<dbaccess::TCBTable> scratch;
  HeldTable typeOfBill;
  bool open = false;  // from OpenEditReferenceTables to the closing CloseEditReferenceTables
};

ReferenceTables& tables() {
  static ReferenceTables t;
  return t;
}

std::unique_ptr<dbaccess::TCBTable> NewReadOnlyTable() {
  auto table = std::make_unique<dbaccess::TCBTable>();
  table->DataBaseName = core::kMainDataBaseName;
  table->OpenMode = dbaccess::TOpenMode::omReadOnly;
  return table;
}

dbaccess::TCBTable& Scratch() {
  auto& scratch = tables().scratch;
  if (!scratch) scratch = NewReadOnlyTable();
  return *scratch;
}

dbaccess::TCBTable* HeldTypeOfBillTable(const std::string& tagName) {
  HeldTable& held = tables().typeOfBill;
  if (!held.inUse && held.Fresh()) {
    if (held.table->GetTagName() != tagName) held.table->SetTag(tagName);
    held.inUse = true;
    return held.table.get();
  }
  if (held.inUse || !tables().open) return nullptr;  // the scratch table serves it
  held.Close();
  auto table = NewReadOnlyTable();
  table->SetFileAlias(EditReferenceAlias(kRefTob));
  table->Open();
  table->SetTag(tagName);
  held.data = StampOf(table->GetDataFileName());
  held.index = StampOf(table->GetIndexFileName());
  held.table = std::move(table);
  held.inUse = true;
  return held.table.get();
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
    if (slot && slot->IsOpen()) continue;
    auto table = std::make_unique<dbaccess::TCBTable>();
    table->DataBaseName = core::kMainDataBaseName;
    table->SetFileAlias(row.alias);
    if (row.kind != kRefBSProv) table->OpenMode = dbaccess::TOpenMode::omReadOnly;
    table->Open();
    if (optimize) d4optimize(table->DataHandle(), 1);
    slot = std::move(table);
  }
  tables().open = true;
}

void CloseEditReferenceTables(bool doClose) {
  if (!doClose) return;
  tables().open = false;
  for (auto& slot : tables().kept) {
    if (slot) slot->Close();
    slot.reset();
  }
  if (tables().scratch) tables().scratch->Close();
  tables().typeOfBill.Close();
}

dbaccess::TCBTable* GetEditReferenceTable(int kind, const std::string& tagName) {
  if (kind >= 0 && kind < static_cast<int>(tables().kept.size())) {
    auto& slot = tables().kept[static_cast<std::size_t>(kind)];
    if (slot && slot->IsOpen()) {
      if (slot->GetTagName() != tagName) slot->SetTag(tagName);
      return slot.get();
    }
  }
  if (kind == kRefTob) {
    if (dbaccess::TCBTable* held = HeldTypeOfBillTable(tagName)) return held;
  }
  dbaccess::TCBTable& scratch = Scratch();
  if (scratch.IsOpen()) scratch.Close();
  if (const char* alias = EditReferenceAlias(kind)) scratch.SetFileAlias(alias);
  scratch.Open();
  scratch.SetTag(tagName);
  return &scratch;
}

void ReleaseEditReferenceTable(dbaccess::TCBTable* table) {
  HeldTable& held = tables().typeOfBill;
  if (table != nullptr && table == held.table.get()) {
    held.inUse = false;
    return;
  }
  if (table != nullptr && table == tables().scratch.get()) table->Close();
}

bool EditReferenceTableKept(int kind) {
  if (kind < 0 || kind >= static_cast<int>(tables().kept.size())) return false;
  const auto& slot = tables().kept[static_cast<std::size_t>(kind)];
  return slot && slot->IsOpen();
}

}  // namespace edits
