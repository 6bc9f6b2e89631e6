// Whether a shown window fits the screen it opens on: its frame within the
// work area and no larger than 1280x800, its bottom buttons within the window.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <initializer_list>
#include <string>

#include "claims/framework/qt/qt_form_view.h"

namespace claims::framework::qt::testing {

// What does not fit ("" when all does): the frame's size, and each visible
// button of the list that lies (partly) outside the window.
inline std::string WhatDoesNotFitTheScreen(QWidget& window, const QtFormView& view,
                                           std::initializer_list<const char*> buttons) {
  std::string misfit;
  const QRect frame = window.frameGeometry();
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  if (!area.contains(frame) || frame.width() > 1280 || frame.height() > 800)
    misfit += "frame " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " in " +
              std::to_string(area.width()) + "x" + std::to_string(area.height()) + "; ";
  for (const char* name : buttons) {
    QWidget* w = view.widget(name);
    if (!w || w->isHidden()) continue;
    if (!window.rect().contains(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()))) misfit += std::string(name) + " ";
  }
  return misfit;
}

}  // namespace claims::framework::qt::testing
