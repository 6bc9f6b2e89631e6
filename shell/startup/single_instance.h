// The single-copy rule over a local socket: the running copy listens on a
// server named after the application title and the user; a second start
// finds it there and asks it to come to the front.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace shell {

// The server name of a title for the current user.
QString SingleInstanceServerName(const QString& title);

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when a copy with this title answers.
  static bool FindRunningCopy(const QString& title);
  // Asks that copy to show itself in its normal state, in front. True when
  // the request was delivered.
  static bool ShowRunningCopy(const QString& title);

  // Starts answering under the title (a stale server left by a copy that
  // died is replaced; a copy that still answers keeps its name). False when
  // the name is held or the server cannot be set up. A new title replaces
  // the one this copy held.
  bool Listen(const QString& title);
  bool Listening() const;
  // Takes the title's name when it is free and tells whether another copy,
  // still running, holds it: the search and the claim are one step, so two
  // starts at once cannot both find nobody.
  bool AnotherCopyHolds(const QString& title);

 signals:
  // Another start asked this copy to come to the front.
  void showRequested();

 private:
  void acceptConnection();
  QLocalServer* server_ = nullptr;
  QString name_;
};

}  // namespace shell
