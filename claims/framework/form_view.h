// What the form logic sees of a form's widgets, by control name. The Qt
// implementation drives real widgets; the headless one keeps the same state
// in memory for tests and benchmarks, so the logic above it runs unchanged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "claims/framework/control_table.h"

namespace claims::framework {

// Colours as the settings store them ($00BBGGRR); the system colours have
// the high bit set.
using Colour = std::uint32_t;
inline constexpr Colour kClWindow = 0x80000005u;
inline constexpr Colour kClBtnFace = 0x8000000Fu;

// Key codes of the form's key handling (virtual-key numbering, so that the
// shortcut tables read like the keys they name).
enum KeyCode : int {
  vkNone = 0,
  vkBack = 0x08,
  vkTab = 0x09,
  vkReturn = 0x0D,
  vkEscape = 0x1B,
  vkSpace = 0x20,
  vkPrior = 0x21,
  vkNext = 0x22,
  vkEnd = 0x23,
  vkHome = 0x24,
  vkLeft = 0x25,
  vkUp = 0x26,
  vkRight = 0x27,
  vkDown = 0x28,
  vkInsert = 0x2D,
  vkDelete = 0x2E,
  // '0'..'9' and 'A'..'Z' are their characters.
  vkF1 = 0x70,
  vkF2, vkF3, vkF4, vkF5, vkF6, vkF7, vkF8, vkF9, vkF10, vkF11, vkF12,
};

enum ShiftState : unsigned {
  ssNone = 0,
  ssShift = 1u << 0,
  ssCtrl = 1u << 1,
  ssAlt = 1u << 2,
};

struct FormKey {
  int key = vkNone;
  unsigned shift = ssNone;
  friend bool operator==(const FormKey&, const FormKey&) = default;
};

class FormView {
 public:
  virtual ~FormView() = default;

  virtual bool hasControl(std::string_view control) const = 0;

  // The control's text as the user sees it ("" for a blank date or number;
  // a check box gives "T" or "F").
  virtual std::string value(std::string_view control) const = 0;
  virtual void setValue(std::string_view control, std::string_view text) = 0;
  // value() of a control of the form's table, "" when the form has none of
  // its name.
  virtual std::string valueOf(const ControlSpec& control) const {
    return hasControl(control.name) ? value(control.name) : std::string();
  }
  // setValue() of a control of the form's table.
  virtual void setValueOf(const ControlSpec& control, std::string_view text) { setValue(control.name, text); }
  // Empties the texts of these controls of the form's table, as setValue
  // with "" does each.
  virtual void clearValues(std::span<const ControlSpec* const> controls) {
    for (const ControlSpec* c : controls) setValue(c->name, "");
  }
  // A number the program puts into a control, whole: a number edit shows it
  // at its field's decimals, so what is stored from it is the value itself.
  // A view without number edits shows it at the decimals given.
  virtual void setNumber(std::string_view control, double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, value);
    std::string_view shown = text;
    if (shown.front() == '-' && shown.find_first_of("123456789") == std::string_view::npos) shown.remove_prefix(1);
    setValue(control, shown);
  }

  virtual bool visible(std::string_view control) const = 0;
  virtual void setVisible(std::string_view control, bool on) = 0;
  virtual bool enabled(std::string_view control) const = 0;
  virtual void setEnabled(std::string_view control, bool on) = 0;
  virtual bool readOnly(std::string_view control) const = 0;
  virtual void setReadOnly(std::string_view control, bool on) = 0;
  virtual Colour colour(std::string_view control) const = 0;
  virtual void setColour(std::string_view control, Colour colour) = 0;
  // A text edit's edit mask ("" for none) and, without a mask, the most
  // characters it takes (0: as built). A view without masks ignores it.
  virtual void setEditMask(std::string_view control, std::string_view mask, int maxLength) {
    (void)control, (void)mask, (void)maxLength;
  }

  // The caret of a text edit; a position past the text (kCaretAfterText)
  // puts it after the text. A view without carets ignores it and answers 0.
  static constexpr int kCaretAfterText = 0x7FFFFFFF;
  virtual void setCaret(std::string_view control, int position) { (void)control, (void)position; }
  virtual int caret(std::string_view control) const {
    (void)control;
    return 0;
  }
  // Selects the whole text of an edit or memo (a view without a caret
  // ignores it).
  virtual void selectAll(std::string_view control) { (void)control; }

  // Moves the focus; false when the control cannot take it (hidden,
  // disabled, or on a page that is not shown and cannot be shown).
  virtual bool setFocus(std::string_view control) = 0;
  // The control that has the form's focus; kept while the window is not
  // active. "" for none.
  virtual std::string activeControl() const = 0;
  // The form's window is the active window (so a focus move shows).
  virtual bool windowActive() const = 0;
  virtual void activateWindow() = 0;

  // Queues the key for the focused control, delivered after the running
  // handler returns, as if the user had pressed it.
  virtual void postKey(FormKey key) = 0;

  // Brings a page (and the pages above it) to the front.
  virtual void showPage(std::string_view page) = 0;
  // Makes a page the current one of its own page control only: the pages
  // above it stay as they are.
  virtual void selectPage(std::string_view page) = 0;
  virtual std::string currentPage(std::string_view pageControl) const = 0;
};

}  // namespace claims::framework
