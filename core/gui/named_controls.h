// Controls made in code with the component names tests and the form code
// find them by.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include "platform/qtgui/upper_case.h"

namespace core::gui {

template <class Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

inline QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
  return Named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

inline QRadioButton* NamedRadio(QWidget* parent, const char* name, const char* caption) {
  return Named(new QRadioButton(QString::fromLatin1(caption), parent), name);
}

inline QCheckBox* NamedCheckBox(QWidget* parent, const char* name, const char* caption) {
  return Named(new QCheckBox(QString::fromLatin1(caption), parent), name);
}

// An edit that keeps its text in upper case, at most length characters.
inline QLineEdit* UpperCaseEdit(QWidget* parent, const char* name, int length) {
  auto* e = Named(new QLineEdit(parent), name);
  e->setMaxLength(length);
  platform::makeUpperCase(e);
  return e;
}

}  // namespace core::gui
