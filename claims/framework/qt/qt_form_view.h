// The FormView of a form built from its control table.
#pragma once

#include <QPointer>

#include <map>
#include <string>

#include "claims/framework/form_view.h"
#include "claims/framework/qt/form_builder.h"

class QKeyEvent;
class QLabel;

namespace claims::framework::qt {

// A label's caption as the form's labels show it: "&&" one ampersand, a
// single "&" marking the next letter (not shown), CR LF a line break. The
// view reads the caption back as it was set.
void SetLabelCaption(QLabel& label, std::string_view caption);

class QtFormView : public FormView {
 public:
  QtFormView(QWidget& form, BuiltForm built);

  bool hasControl(std::string_view control) const override;
  std::string value(std::string_view control) const override;
  void setValue(std::string_view control, std::string_view text) override;
  void setNumber(std::string_view control, double value, int decimals) override;
  bool visible(std::string_view control) const override;
  void setVisible(std::string_view control, bool on) override;
  bool enabled(std::string_view control) const override;
  void setEnabled(std::string_view control, bool on) override;
  bool readOnly(std::string_view control) const override;
  void setReadOnly(std::string_view control, bool on) override;
  Colour colour(std::string_view control) const override;
  void setColour(std::string_view control, Colour colour) override;
  void setEditMask(std::string_view control, std::string_view mask, int maxLength) override;
  void setCaret(std::string_view control, int position) override;
  int caret(std::string_view control) const override;
  void selectAll(std::string_view control) override;
  bool setFocus(std::string_view control) override;
  std::string activeControl() const override;
  bool windowActive() const override;
  void activateWindow() override;
  void postKey(FormKey key) override;
  void showPage(std::string_view page) override;
  void selectPage(std::string_view page) override;
  std::string currentPage(std::string_view pageControl) const override;

  QWidget* widget(std::string_view control) const { return built_.control(control); }
  const BuiltForm& built() const { return built_; }

 private:
  QWidget& form_;
  BuiltForm built_;
  // What setColour gave each control: the error flash asks every edit's
  // colour at every step, faster here than from the widget's property.
  std::map<std::string, Colour, std::less<>> colours_;
};

// The key of a Qt key event, and back.
FormKey FormKeyOf(const QKeyEvent& event);
int QtKeyOf(int formKey);

}  // namespace claims::framework::qt
