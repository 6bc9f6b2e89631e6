#include <QApplication>

#include "shell/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kestr32");
  TfrmMenu window;
  window.show();
  return QApplication::exec();
}
