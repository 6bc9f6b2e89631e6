// The professional form's error list for a long claim: the screen position
// of 10,000 entries (four columns of each of 2,500 lines, the grid and the
// line details), their entry into the list and its sort into screen order.
// SQLite does the same in the same run: the 10,000 (control, row) pairs
// inserted into a table of the form's controls, the key worked out by an
// expression over the container, tab order and rows, and read back in key
// order. Prints the median of several runs of each and the ratios.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/headless_form_view.h"
#include "claims/framework/control_refs.h"
#include "claims/framework/form_guards.h"
#include "claims/professional/error_display/professional_error_display.h"
#include "core/forms/control_tag.h"
#include "edits/validation_list.h"

namespace {

using Clock = std::chrono::steady_clock;
using claims::framework::ControlClass;
using claims::framework::ControlTable;

constexpr int kRuns = 9;
constexpr int kLines = 2'500;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The line grid (six rows of fifteen columns) and the line details with
// their ID rows, as on the form.
ControlTable Form() {
  ControlTable t("frmClaimEntry1500");
  t.add({.name = "ScrollBoxLines", .cls = ControlClass::Panel});
  t.add({.name = "grpLineDetails", .cls = ControlClass::Panel});
  claims::framework::RowStem lines{.group = "lines", .columns = {}, .count = 6};
  for (const char* c : {"ServDateFrom#", "ServDateTo#", "Pos#", "Tos#", "ProcCode#", "Mod1#", "Mod2#", "Mod3#",
                        "Mod4#", "DiagPtr#", "Charges#", "Units#", "Epsdt#", "Emg#", "RendProv#"})
    lines.columns.push_back({{.name = c, .cls = ControlClass::Edit, .parent = "ScrollBoxLines", .tabOrder = 0,
                              .tag = core::forms::MakeControlTag(200, 0)},
                             1});
  t.addRows(lines);
  for (const char* stem : {"LineRndProv", "LinePurSvcs", "LineSupProv", "LineOrdProv", "LineRefProv",
                           "LineRef2ndProv", "LineAsstSurg"})
    for (const char* part : {"ID", "IDType", "IDPayerID"})
      t.add({.name = std::string(stem) + part, .cls = ControlClass::Edit, .parent = "grpLineDetails",
             .tabOrder = ControlTable::kNextTabOrder});
  t.add({.name = "LineNote", .cls = ControlClass::Edit, .parent = "grpLineDetails",
         .tabOrder = ControlTable::kNextTabOrder});
  return t;
}

struct Entry {
  const char* control;
  int row, subRow;
};

std::vector<Entry> Entries() {
  std::vector<Entry> e;
  for (int line = 0; line < kLines; ++line) {
    e.push_back({"ProcCode1", 0, line});
    e.push_back({"Charges1", 0, line});
    e.push_back({"LineNote", 0, line});
    e.push_back({"LineOrdProvIDPayerID", 0, line});
  }
  return e;
}

// The engine side: keys, entries, sort.
double RunForm(const ControlTable& table, const std::vector<Entry>& entries, double& keysMs) {
  claims::framework::HeadlessFormView view(table);
  claims::framework::ControlRefs refs;
  edits::TEditValidationList list;
  claims::framework::ErrorPresenter presenter(view, table, refs, list);
  claims::framework::FormGuards guards;
  claims::professional::error_display::ProfessionalErrorDisplay display(view, table, list, presenter, guards);
  std::vector<std::int64_t> keys(entries.size());
  const auto a = Clock::now();
  for (std::size_t i = 0; i < entries.size(); ++i)
    keys[i] = display.GetControlScreenPosition(entries[i].control, entries[i].row, entries[i].subRow);
  const auto b = Clock::now();
  // Entered in an order other than the screen's, as the passes find them.
  for (std::size_t i = entries.size(); i-- > 0;)
    edits::SetEditValidationEntry(list, presenter.Ref(entries[i].control), keys[i], entries[i].control, 2, true,
                                  false, "Required", "", entries[i].subRow, 0, 0);
  edits::SortEditValidationList(list);
  const auto c = Clock::now();
  keysMs = Ms(a, b);
  if (list.size() != entries.size()) std::printf("entries lost: %zu\n", list.size());
  return Ms(a, c);
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::printf("sqlite: %s\n", err ? err : "?");
    sqlite3_free(err);
  }
}

// The peer: the controls as a table, the entries inserted, the key an
// expression of the same terms, read back in key order.
double RunSqlite(const ControlTable& table, const std::vector<Entry>& entries) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
  Exec(db, "CREATE TABLE controls(name TEXT PRIMARY KEY, base INTEGER, tab INTEGER, grid INTEGER)");
  Exec(db, "CREATE TABLE entries(control TEXT, row INTEGER, subrow INTEGER)");
  sqlite3_stmt* add = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO controls VALUES(?, ?, ?, ?)", -1, &add, nullptr);
  const int anchor = table.find("ServDateFrom1")->tabOrder;
  Exec(db, "BEGIN");
  for (const claims::framework::ControlSpec& c : table.controls()) {
    if (c.cls != ControlClass::Edit) continue;
    sqlite3_bind_text(add, 1, c.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(add, 2, c.parent == "ScrollBoxLines" ? 30'000'000 : 50'000'000);
    sqlite3_bind_int(add, 3, c.parent == "ScrollBoxLines" ? (c.tabOrder - anchor) % 15 : c.tabOrder);
    sqlite3_bind_int(add, 4, c.parent == "ScrollBoxLines" ? 1 : 0);
    sqlite3_step(add);
    sqlite3_reset(add);
  }
  Exec(db, "COMMIT");
  sqlite3_finalize(add);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO entries VALUES(?, ?, ?)", -1, &ins, nullptr);
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT e.control, c.base * 1000000 + e.row * 100000 + e.subrow * "
                     "CASE c.grid WHEN 1 THEN 100 ELSE 100000 END + c.grid * 100 + c.tab AS k "
                     "FROM entries e JOIN controls c ON c.name = e.control ORDER BY k",
                     -1, &sel, nullptr);
  const auto a = Clock::now();
  Exec(db, "BEGIN");
  for (std::size_t i = entries.size(); i-- > 0;) {
    sqlite3_bind_text(ins, 1, entries[i].control, -1, SQLITE_STATIC);
    sqlite3_bind_int(ins, 2, entries[i].row);
    sqlite3_bind_int(ins, 3, entries[i].subRow);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  Exec(db, "COMMIT");
  std::size_t n = 0;
  while (sqlite3_step(sel) == SQLITE_ROW) ++n;
  sqlite3_reset(sel);
  const auto b = Clock::now();
  if (n != entries.size()) std::printf("sqlite rows: %zu\n", n);
  sqlite3_finalize(ins);
  sqlite3_finalize(sel);
  sqlite3_close(db);
  return Ms(a, b);
}

}  // namespace

int main() {
  const ControlTable table = Form();
  const std::vector<Entry> entries = Entries();
  std::vector<double> form, keys, peer;
  for (int i = 0; i < kRuns; ++i) {
    double k = 0;
    form.push_back(RunForm(table, entries, k));
    keys.push_back(k);
    peer.push_back(RunSqlite(table, entries));
  }
  const double f = Median(form), k = Median(keys), s = Median(peer);
  std::printf("%zu entries: positions %.2f ms; positions, list and sort %.2f ms; SQLite %.2f ms; ratio %.2f\n",
              entries.size(), k, f, s, f / s);
  return 0;
}
