// One recurring group over the working copy's slots, as a template over
// its row type: the framework's recurring rows with the professional
// document's positioning, stores, deletes and copies. The claim-level and
// line-level row groups and the provider roles' reference-ID groups are
// instances of it.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "claims/framework/recurring_rows.h"
#include "claims/professional/form/row_paging.h"
#include "claims/professional/recurring/recurring_groups.h"

namespace claims::professional::recurring {

namespace row_kind = document::row_kind;
using framework::RecurringLayout;
using framework::RecurringRows;
using framework::RecurringValue;

template <class Row>
struct Spec {
  std::string name, type;
  int kind = row_kind::kRecurring;
  int payer = 0;  // "MSCP": 1..3
  bool line = false;
  RecurringLayout layout;
  std::vector<RecurringValue<Row>> values;
  std::vector<std::string_view> fields;  // the table fields of the values
  int capacity = 0;
  std::function<std::string(const Row&)> segment;      // what an exit stores
  std::function<std::string(const Row&)> copySegment;  // what a copy writes
  std::function<bool(const Row&)> skipOnCopy;
  std::function<std::span<Row>(document::WorkingCopy&, int line)> slots;
  // Where the group's page stands when the rows' owner keeps it (a payer).
  std::function<framework::RowWindow*(document::WorkingCopy&)> window;
};

template <class Row>
class Group : public RowGroupPort {
 public:
  Group(form::ProfessionalFormContext& ctx, Spec<Row> spec)
      : ctx_(ctx), spec_(std::move(spec)), rows_(spec_.layout, spec_.values, spec_.capacity) {
    rows_.hooks.position = [this](int slot, bool append) {
      // Nothing to position without a row, and no parent line row made for it.
      if (!append && rows_.group()[slot].recNo == 0) return false;
      if (spec_.line) ctx_.document.currentLine = line_;
      return rows::Position(ctx_, spec_.kind, spec_.type, spec_.payer > 0 ? spec_.payer - 1 : 0, slot, append);
    };
    rows_.hooks.store = [this](std::string_view control, bool append) {
      if (ctx_.hooks.storeControlValue) ctx_.hooks.storeControlValue(control, append);
    };
    rows_.hooks.fieldExit = [this](std::string_view control) {
      if (ctx_.hooks.fieldExit) ctx_.hooks.fieldExit(control);
    };
    rows_.hooks.segment = spec_.segment;
    rows_.hooks.deleteStored = [this](int slot) {
      const long owner = Owner();
      const int kind = spec_.kind;
      const std::string type = spec_.type;
      return rows::DeleteStored(ctx_, kind, rows_.group()[slot].recNo, slot, true, [=](dbaccess::TCBTable& t) {
        return rows::RowIs(t, kind, type, owner);
      });
    };
    Bind(spec_.line ? -1 : 0);
  }

  const std::string& name() const override { return spec_.name; }
  bool lineLevel() const override { return spec_.line; }
  bool Owns(std::string_view control) const override { return rows_.Owns(control); }
  bool OwnsButton(std::string_view b) const override {
    return b == spec_.layout.upButton || b == spec_.layout.downButton;
  }
  int top() const override { return rows_.top(); }
  int selected() const override { return rows_.selected(); }
  void SetPendingFocus(std::string_view control) override { rows_.group().pendingTabTarget = std::string(control); }
  framework::RecurringRows<Row>& rows() { return rows_; }

  void Enter(std::string_view control) override {
    if (!spec_.line) {
      Bind(0);
      rows_.Enter(control, true);
      return;
    }
    int line = CurrentLine();
    if (spec_.layout.shown == 1) {
      // Paperwork and notes: the current line, else the claim's last line.
      if (line < 0) line = static_cast<int>(ctx_.copy().lines.size()) - 1;
      if (line < 0) return;
      if (ctx_.paging) ctx_.paging->SelectServiceLine(line);
      Select(line, rows_.top(), true);
      return;
    }
    if (line < 0) return;
    Bind(line);
    rows_.Enter(control, true);
  }

  void Exit(std::string_view control) override {
    if (spec_.line) {
      const int line = CurrentLine();
      if (line < 0) {
        rows_.group().lastExitedControl = std::string(control);
        return;
      }
      Bind(line);
    }
    rows_.Exit(ctx_.view, ctx_.load(), control);
  }

  void LinesClick(std::string_view button) override {
    if (spec_.line) {
      const int line = CurrentLine();
      if (line < 0) return;
      Bind(line);
    }
    rows_.LinesClick(ctx_.view, ctx_.load(), ctx_.guards.busy, button, true);
  }

  void Clear(int line, int first, int last) override {
    if (!spec_.line) {
      Bind(0);
      rows_.Clear(first, last);
      return;
    }
    const int lines = static_cast<int>(ctx_.copy().lines.size());
    for (int l = line < 0 ? 0 : line; l < (line < 0 ? lines : std::min(line + 1, lines)); ++l) {
      Bind(l);
      rows_.Clear(first, last);
    }
  }

  // Bound to the claim's slots (a line group to line 1's, which every claim has).
  void Reset() override {
    rows_.Reset();
    Bind(0);
  }

  void ShowPage(int line, int top) override {
    if (!Bind(spec_.line ? line : 0)) return;
    rows_.Show(ctx_.view, ctx_.load(), top);
  }

  bool RowHasData(int line, int row) const override {
    const std::span<Row> s = Slots(spec_.line ? line : 0);
    return row >= 0 && row < static_cast<int>(s.size()) && rows_.HasData(s[static_cast<std::size_t>(row)]);
  }

  bool RowStored(int line, int row) const override {
    const std::span<Row> s = Slots(spec_.line ? line : 0);
    return row >= 0 && row < static_cast<int>(s.size()) && s[static_cast<std::size_t>(row)].recNo > 0;
  }

  bool Select(int line, int row, bool append) override {
    // A new current line may grow the line list: bound afterwards.
    const bool otherLine = spec_.line && line != CurrentLine();
    if (otherLine && ctx_.paging) ctx_.paging->SelectServiceLine(line);
    if (!Bind(spec_.line ? line : 0)) return false;
    if (otherLine) {
      rows_.group().setCurrent(framework::kNoCurrentRow);
      rows_.group().invalidatePosition();
    }
    return rows_.Select(row, append);
  }

  bool Delete(int line, int row) override {
    if (!Bind(spec_.line ? line : 0)) return false;
    return rows_.Delete(ctx_.view, ctx_.load(), row, true);
  }

  void RemoveRows(int line) override {
    if (!Bind(spec_.line ? line : 0)) return;
    auto& g = rows_.group();
    for (int s = 0; s < g.size(); ++s)
      if (g[s].recNo > 0) rows::DeleteStored(ctx_, spec_.kind, g[s].recNo, s, false, {});
    rows_.Clear(-1, -1);
    g.invalidatePosition();
    g.setCurrent(framework::kNoCurrentRow);
  }

  void CopyRows(int fromLine, int toLine) override {
    if (!spec_.line || fromLine == toLine) return;
    if (ctx_.paging) ctx_.paging->SelectServiceLine(toLine);
    const std::span<Row> from = Slots(fromLine);
    if (from.empty() || !Bind(toLine)) return;
    RemoveRows(toLine);
    ctx_.document.InvalidateRowMemories();
    auto& g = rows_.group();
    int to = 0;
    for (const Row& r : from) {
      if (spec_.skipOnCopy && spec_.skipOnCopy(r)) continue;
      if (to >= g.size()) break;
      g[to++] = r;
    }
    for (int s = 0; s < g.size(); ++s) {
      if (g[s].recNo == 0) continue;
      g[s].recNo = 0;
      if (!rows_.Select(s, true)) continue;
      std::vector<std::pair<std::string_view, std::string>> values;
      if (spec_.copySegment) values.emplace_back("RE_SEGID", spec_.copySegment(g[s]));
      for (std::size_t i = 0; i < spec_.fields.size(); ++i)
        values.emplace_back(spec_.fields[i], rows::Trim(g[s].*(spec_.values[i].member)));
      rows::WriteFields(ctx_, spec_.kind, values);
    }
  }

  void LineChanged(int line) override {
    if (!spec_.line || !Bind(line)) return;
    auto& g = rows_.group();
    g.setCurrent(framework::kNoCurrentRow);
    g.invalidatePosition();
    rows_.Show(ctx_.view, ctx_.load(), 0);
    // Paperwork and notes follow the new line without appending.
    if (spec_.layout.shown == 1) rows_.Select(0, false);
  }

 protected:
  int CurrentLine() const { return ctx_.paging ? ctx_.paging->currentLine() : ctx_.document.currentLine; }
  long Owner() const { return spec_.line ? line_ + 1 : spec_.payer; }
  std::span<Row> Slots(int line) const {
    document::WorkingCopy& copy = ctx_.copy();
    if (spec_.line && (line < 0 || line >= static_cast<int>(copy.lines.size()))) return {};
    return spec_.slots(copy, line);
  }
  bool Bind(int line) {
    const std::span<Row> s = Slots(line);
    if (s.empty()) return false;
    line_ = line;
    rows_.bind(s);
    if (spec_.window) rows_.group().bindWindow(spec_.window(ctx_.copy()));
    return true;
  }

  form::ProfessionalFormContext& ctx_;
  Spec<Row> spec_;
  RecurringRows<Row> rows_;
  int line_ = 0;
};

}  // namespace claims::professional::recurring
