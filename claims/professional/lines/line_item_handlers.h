// The handlers of the professional service lines: leaving a grid, extended
// or local line control (the line element, thru date, charges master
// charges, units, rendering provider, indicators and attachment refresh),
// the rendering provider and manual attachment change handlers, the line
// scroll and Recalculate buttons, and the small line helpers.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "claims/professional/lines/entry_ports.h"

namespace claims::professional::lines {

enum class LineButton { Up, PageUp, Down, PageDown };

inline constexpr int kLineRowsShown = 6;

class LineItemHandlers {
 public:
  explicit LineItemHandlers(EntryPorts& ports) : p_(ports) {}

  void LineItemOnExit(std::string_view control);
  void ExtLineItemOnExit(std::string_view control) { StoreExtLineItem(control); }
  void StoreExtLineItem(std::string_view control);
  void LineLocalFieldOnExit(std::string_view control);
  void RendPhysEnter(std::string_view control);
  void RendPhysChange(std::string_view control);
  void LineATChange(std::string_view control);
  void BtnLinesClick(LineButton button);
  void BtnRecalculateClick();
  std::string GetChargesMasterPayerID() const;

  void ClearLineAttachmentValues(int lineIndex, int kind);
  std::string GetLineAttachmentFlag(int lineIndex, int kind) const;
  std::string FirstVisibleLineLocalField() const;

  // Attaches the grid, extended and local field handlers by row stem.
  void Register(framework::HandlerBinder& binder);

 private:
  enum class Step { Go, Stop };
  struct ExitAsks {
    bool totals = false, refresh = false, certification = false;
  };
  document::LineRecord* Line(int index);
  Step StoreHcpcs(std::string_view control, int row, int index, ExitAsks& asks);
  void StoreUnits(int row, int index, ExitAsks& asks);
  void StoreModifiers(std::string_view value, std::string_view field, int index, ExitAsks& asks);
  Step StoreRendering(int row, int index);
  void ShowNumber(std::string_view control, double value);
  EntryPorts& p_;
};

// Field name and visible row of a grid LinkedField ("L_HCPCS(3)"); row 0
// when it has none.
struct GridBinding {
  std::string field;
  int row = 0;
};
GridBinding ParseGridBinding(std::string_view linkedField);

// A line field's value as the line element keeps it: text trimmed and cut
// to the field's width, dates "YYYYMMDD", numbers as numbers.
std::string LineElementValue(std::string_view field, std::string_view viewText);
// Writes the value into the line's element (BSLINES or BSLINESA part).
void SetLineField(document::LineRecord& line, std::string_view field, std::string_view viewText);

// The manual attachment codes, in menu order; kind -1 cancels automatic
// attachments, -2 is not offered on this form.
struct ManualAttachmentCode {
  std::string_view code;
  int kind;
  std::string_view description;
};
std::span<const ManualAttachmentCode> ManualAttachmentCodes();
// The kind's three-letter code (6 "AMB" .. 16 "CMN"), "" for others.
std::string_view AttachmentKindCode(int kind);
// The captions ("code - description") of the codes the settings let
// through; empty when manual attachments are off.
std::vector<std::string> BuildManualAttachmentMenu(const core::Settings& settings);
// The code of a picked caption: up to its first blank.
std::string ManualAttachmentPick(std::string_view caption);

}  // namespace claims::professional::lines
