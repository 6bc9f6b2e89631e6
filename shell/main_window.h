// The main window of the program.
#pragma once

#include <QMainWindow>

class TfrmMenu : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmMenu(QWidget* parent = nullptr);
};
