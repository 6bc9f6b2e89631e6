/*
 * Builds a plain main window: a centred banner label, which the window owns, and a status bar
 * message.
 */
#include "shell/main_window.h"

#include <QLabel>
#include <QStatusBar>

TfrmMenu::TfrmMenu(QWidget* parent) : QMainWindow(parent) {
  setObjectName("frmMenu");
  setWindowTitle("Kestr32");
  auto* banner = new QLabel(tr("Kestr32 claims processing"), this);
  banner->setAlignment(Qt::AlignCenter);
  setCentralWidget(banner);
  statusBar()->showMessage(tr("Ready"));
  resize(800, 600);
}
