// HETSVIEW report response: shows a HETS eligibility report written by the
// program (its first line the request as sent, then the 271 report lines)
// and prints it. With KESTR_HETSVIEW_SCREENSHOT set it saves its window to
// that path and ends, for tests.
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

// The value is a day count from 12/30/1899, so 2 gives 01/01/1900 and 45292 gives 01/01/2024.
// Zero, blank or non-numeric text shows as no date.
QString dayText(const QString& days) {
  bool ok = false;
  const qint64 n = days.toLongLong(&ok);
  if (!ok || n == 0) return {};
  return QDate(1899, 12, 30).addDays(n).toString("MM/dd/yyyy");
}

// The constructor does all the loading and layout: it reads the report, splits off the request
// line for the header fields and puts the remaining lines into the text box, which printReport
// later prints.
class TFRReportPreviewHETS : public QWidget {
 public:
  TFRReportPreviewHETS(const QString& reportPath, const QString& responsePath) {
    setObjectName("TFRReportPreviewHETS");
    setWindowTitle("Medicare HETS Eligibility Report");
    QStringList lines;
    QFile f(reportPath);
    // A report that can't be opened gives no message; the window still appears, with empty request
    // fields and an empty text.
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
      QTextStream in(&f);
      while (!in.atEnd()) lines << in.readLine();
    }
    QStringList request;
    // The first line is removed only when it carries the REQUEST mark; otherwise it stays in the
    // report text. The padding that follows makes indexes up to 14 valid even for a short line.
    if (!lines.isEmpty() && lines.front().startsWith("REQUEST|")) request = lines.takeFirst().split('|');
    while (request.size() < 15) request << QString();

    auto* header = new QGroupBox("Request", this);
    header->setObjectName("gbRequest");
    auto* form = new QFormLayout(header);
    const struct {
      const char* label;
      QString value;
    } rows[] = {
        {"Submitter ID:", request[2]},
        {"Provider NPI:", request[3] + "  (" + request[4] + ")"},
        {"Psychiatric data:", request[5]},
        {"Subscriber:", (request[6] + ", " + request[7] + " " + request[8]).trimmed()},
        {"Gender / birth date:", request[9] + "  " + dayText(request[10])},
        {"Subscriber ID:", request[11]},
        {"Period:", dayText(request[12]) + " - " + dayText(request[13])},
        {"Requested by:", request[14]},
        {"Response file:", responsePath},
    };
    // The labels get header as their parent, which deletes them along with the window.
    for (const auto& r : rows) form->addRow(r.label, new QLabel(r.value, header));

    text_ = new QPlainTextEdit(this);
    text_->setObjectName("memReport");
    text_->setReadOnly(true);
    // No wrapping and a fixed-width font keep the report's columns aligned.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFont("Monospace", 9));
    text_->setPlainText(lines.join('\n'));

    auto* print = new QPushButton("&Print...", this);
    print->setObjectName("btnPrint");
    auto* close = new QPushButton("&Close", this);
    close->setObjectName("btnClose");
    connect(print, &QPushButton::clicked, this, [this] { printReport(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    // Stretch 1 gives the report text the extra height when the window grows.
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);
    resize(760, 600);
  }

 private:
  void printReport() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog leaves without printing.
    if (dialog.exec() != QDialog::Accepted) return;
    text_->print(&printer);
  }
  QPlainTextEdit* text_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Read from the application object rather than argv, so options that Qt handles itself are
  // already taken out.
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "HETSVIEW: usage: HETSVIEW report-file response-file\n");
    return 2;
  }
  TFRReportPreviewHETS window(args[1], args[2]);
  window.show();
  const QString shot = qEnvironmentVariable("KESTR_HETSVIEW_SCREENSHOT");
  if (!shot.isEmpty()) {
    // Queued to run once exec has started the event loop, because app.exit has no effect before
    // that. Capturing by reference works since window and shot live until exec returns.
    QTimer::singleShot(0, &window, [&] {
      const bool saved = window.grab().save(shot, "PNG");
      // The exit code tells the test whether the picture was saved: 0 if so, 1 if not; wrong usage
      // gives 2.
      app.exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
