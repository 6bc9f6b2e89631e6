// The HETS progress window and the credentials prompt on screen: the first
// activation starts the transfer, Cancel during the library call, OK only
// for a response, the masked prompt and its refusal.
#include "eligibility/hets/exchange/qt/hets_exchange_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "core/core_state.h"
#include "eligibility/medicare_hets.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace eligibility::hets::qt {
namespace {

namespace fs = std::filesystem;

// Creates the output folder when needed; an image that cannot be saved fails the test.
void screenshot(QWidget& w, const char* name) {
  QDir().mkpath(kestr::testing::kTestOutputDir);
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
}

template <class T>
T* child(QWidget& w, const char* name) {
  // Looks up by the object names the forms set, so those names are part of what the tests rely on.
  T* found = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// A connection that takes the request and answers with a fixed text.
class FakeConnection : public HETSConnection {
 public:
  // The text sent goes into a string of the fixture, because the connection belongs to the
  // transfer and may be gone when the test looks at it.
  explicit FakeConnection(std::string* sent) : sent_(sent) {}
  bool Connect(const std::string&, int, int, std::string&) override { return true; }
  bool SendAll(std::string_view bytes, int, int, std::string&) override {
    sent_->assign(bytes);
    return true;
  }
  bool ReceiveUntilClosed(int, int, const std::function<bool(std::string_view, std::string&)>& sink,
                          std::string& error) override {
    // One chunk, then the sink's own verdict, as if the server had closed after it. The chunk is
    // not empty, which KickOff needs to report success.
    return sink("ISA*271~", error);
  }
  void Close() override {}

 private:
  std::string* sent_;
};

// Gives each test a temporary folder tree and a transfer whose library and connection are fakes,
// so that no outside library or server is needed. Services not set here stay empty functions, and
// calling one would throw; a test that takes a path through them must set them first.
class HETSWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    char pattern[] = "/tmp/kestr-hets-qt-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = std::string(pattern) + "/";
    for (const char* d : {"server", "install/private"}) fs::create_directories(root_ + d);
    settings.ServerDir = root_ + "server/";
    settings.InstallDir = root_ + "install/";
    settings.ProgramDir = root_;
    settings.UseVPNLaunchProgram = false;
    settings.TCPAddress = "127.0.0.1";
    // Stands in for the library by leaving a request file in the server folder under the name the
    // request carries. duringLibrary then runs while KickOff is still on the stack, which lets a
    // test look at the window or press Cancel in mid-transfer.
    services.CallLibrary = [this](TMedicareHETSPrepareRequest& r) {
      std::ofstream(root_ + "server/" + r.RequestFileName.Get()) << "ISA*270~";
      if (duringLibrary) duringLibrary();
      EligibilityLibraryResult ok;
      ok.code = 0;
      ok.failure = EligibilityLibraryFailure::None;
      return ok;
    };
    services.NewConnection = [this](HETSWaits) {
      ++connections;
      return std::unique_ptr<HETSConnection>(new FakeConnection(&sent));
    };
    services.Log = [](std::string_view) {};
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string root_;
  HETSExchangeSettings settings;
  HETSExchangeServices services;
  std::function<void()> duringLibrary;
  std::string sent;
  int connections = 0;
  platform::RecordingInteraction ui;
  // Declared after ui and so destroyed before it; the scope never outlives the recorder it refers
  // to.
  platform::ScopedInteraction scope{ui};
};

TEST_F(HETSWindow, TheFirstActivationRunsTheTransferAndAResponseClosesItWithOK) {
  TfrmPrepareHETS form(settings, services);
  EXPECT_EQ(form.windowTitle(), "Medicare Eligibility (HETS) Request Submission");
  EXPECT_EQ(child<QLabel>(form, "lblRequestMessage")->text(), "Eligibility/Benefit Request File Prepare Progress");
  EXPECT_FALSE(child<QPushButton>(form, "BtnCancel")->isEnabled());
  bool cancelEnabledDuringPrepare = false;
  duringLibrary = [&] {
    cancelEnabledDuringPrepare = child<QPushButton>(form, "BtnCancel")->isEnabled();
    EXPECT_EQ(child<QLabel>(form, "lblRequestMessage")->text(), "Preparing Medicare HETS request file");
    screenshot(form, "TfrmPrepareHETS.png");
  };
  // exec() drives the whole run: the first show starts the timer, its tick runs the transfer, and
  // the result ends the loop.
  EXPECT_EQ(form.exec(), QDialog::Accepted);
  EXPECT_TRUE(cancelEnabledDuringPrepare);
  EXPECT_FALSE(child<QPushButton>(form, "BtnCancel")->isEnabled());  // from the upload on
  EXPECT_EQ(sent, "ISA*270~");
  // Nothing in the test sets the time, so a value above 0 shows that the first show filled the
  // head.
  EXPECT_GT(static_cast<double>(form.Transfer().Request().Head.RunDateTime), 0);
  EXPECT_TRUE(ui.texts().empty());
}

TEST_F(HETSWindow, CancelDuringTheLibraryCallClosesWithoutConnectingOrAMessage) {
  TfrmPrepareHETS form(settings, services);
  duringLibrary = [&] {
    // click() calls the handler directly, so the label and the cursor have already changed on the
    // next lines, although the library call has not returned.
    child<QPushButton>(form, "BtnCancel")->click();
    EXPECT_EQ(child<QLabel>(form, "lblRequestMessage")->text(), "Aborting operation ...");
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  };
  EXPECT_EQ(form.exec(), QDialog::Rejected);
  // The request to cancel is looked at after the prepare step, before a connection is made.
  EXPECT_EQ(connections, 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(child<QPushButton>(form, "BtnCancel")->isEnabled());
  EXPECT_TRUE(ui.texts().empty());
}

TEST_F(HETSWindow, TheWindowAsksThroughItsPromptWhenTheLauncherNeedsCredentials) {
  settings.UseVPNLaunchProgram = true;
  // An empty file under the launcher's name is enough, as the refused prompt keeps it from being
  // run. Like the settings, it is in place before the form, which takes its own copy of them.
  std::ofstream(root_ + "server/vpnkorbx") << "";
  settings.MaxWaitCount = 1;
  int asked = 0;
  TfrmPrepareHETS form(settings, services);
  // Replaces the real prompt, whose exec() would wait for a user. The user name arrives empty
  // because the fixture stores none.
  form.CredentialsPrompt = [&](std::string& user, std::string&) {
    ++asked;
    EXPECT_TRUE(user.empty());
    return false;
  };
  // No credentials, no VPN: sent only because the user says the line is protected.
  ui.answerNext(platform::ModalResult::yes);
  EXPECT_EQ(form.exec(), QDialog::Accepted);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kSendWithoutVPNQuestion});
}

TEST(HETSCredentials, ThePasswordIsMaskedAndBothValuesAreRequired) {
  platform::testing::testApp();
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope(ui);
  // A name without a password, so the first show must put the focus on the password field.
  TfrmCiscoVPNCredentials prompt("jdoe", "");
  EXPECT_EQ(prompt.windowTitle(), "Enter Cisco VPN Credentials");
  auto* password = child<QLineEdit>(prompt, "editPassword");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  prompt.show();
  QApplication::setActiveWindow(&prompt);
  QCoreApplication::processEvents();
  EXPECT_EQ(prompt.focusWidget(), password);
  // Three blanks trim to nothing and must be refused like an empty field, with the prompt left
  // open.
  password->setText("   ");
  child<QPushButton>(prompt, "btnOK")->click();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Please enter a Username and Password or cancel the operation."});
  EXPECT_TRUE(prompt.isVisible());
  password->setText("s3cret");
  screenshot(prompt, "TfrmCiscoVPNCredentials.png");
  child<QPushButton>(prompt, "btnOK")->click();
  EXPECT_EQ(prompt.result(), QDialog::Accepted);
  EXPECT_EQ(prompt.Password(), "s3cret");
  EXPECT_TRUE(child<QPushButton>(prompt, "btnOK")->isDefault());
}

}  // namespace
}  // namespace eligibility::hets::qt

namespace eligibility::hets::qt {
namespace {

// Runs the real entry point with the program's own services. The server folder does not exist, so
// the prepare step fails and the run ends before any transmission.
TEST(HETSProgramExchange, TheWindowShowsTheRequestAndReportsItsResult) {
  platform::testing::testApp();
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope(ui);
  char pattern[] = "/tmp/kestr-hets-run-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string root = std::string(pattern) + "/";
  fs::create_directories(root + "install/private");
  core::Core& c = core::core();
  // The folders are state shared by the whole process; they are put back at the end for the tests
  // that follow.
  const core::Folders saved = c.folders;
  c.folders.InstallDir = root + "install/";
  c.folders.ServerDir = root + "missing/";  // the library cannot write there
  std::string shownName;
  // Fires once exec() runs its event loop, ahead of the 100 ms timer, and so reads the request
  // while the window is up and the transfer has not begun.
  QTimer::singleShot(0, [&] {
    if (auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      if (auto* hets = dynamic_cast<TfrmPrepareHETS*>(form)) shownName = hets->Transfer().Request().SubscriberLastName.Get();
  });
  TMedicareHETSRequestInfo info;
  // The record's field holds 60 characters: of 70 letters the first 60 must arrive and the last 10
  // are cut.
  info.SubscriberLastName = std::string(70, 'D');
  EXPECT_FALSE(RunMedicareHETSExchangeWindow(info));
  EXPECT_EQ(shownName, std::string(60, 'D'));
  // Stops the test here when nothing was shown, since back() on an empty list is undefined.
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(),
            "The Medicare HETS request prepare operation has failed. The request has not been transmitted.");
  // Both claim activity logs have the run.
  for (const char* log : {"BCCLMACT.LOG", "BSCLMACT.LOG"}) {
    std::ifstream in(root + "install/" + log);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Starting Medicare HETS request prepare operation"), std::string::npos) << log;
  }
  c.folders = saved;
  fs::remove_all(root);
}

}  // namespace
}  // namespace eligibility::hets::qt
