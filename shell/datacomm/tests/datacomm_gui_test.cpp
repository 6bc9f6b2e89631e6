/*
 * Drives the two launch windows against real files: the fixture points the core's folders at a
 * fresh temporary directory and writes a shell script there that records its arguments. Tests fill
 * the launch slots in the core's shared settings, build a form, click or call it, and then read
 * back the recorded arguments, the log or the captured messages. Settings must be in place before
 * a form is built, because the layout is worked out in its constructor.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "shell/configuration/launch_menus.h"
#include "shell/datacomm/datacomm_menu_forms.h"
#include "platform/testing/test_paths.h"

namespace {

// Saving does not create directories, so the path is made first. grab() renders the widget even
// when it was never shown.
void saveShot(QWidget& w, const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
}

// A file that cannot be opened gives an empty string, so a missing log or argument file shows up
// as a failed comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShellDataCommMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because no widget can be created before the application object exists.
    platform::testing::testApp();
    char tmpl[] = "/tmp/kestr-datacomm-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The trailing slash matters: file names are appended to dir directly.
    dir = std::string(tmpl) + "/";
    auto& c = core::core();
    // The core is shared by all tests in the process, so each one starts from default settings.
    c.settings = core::Settings();
    c.folders.InstallDir = dir;
    c.folders.ServerDir = dir;
    c.folders.DataDir = dir;
    c.folders.ProgramDir = dir;
    // The program records what it was started with, one argument a line.
    script = dir + "launch me.sh";
    // The arguments go to a ".part" file that is then renamed, so once args.txt exists it is
    // complete and startedWith() cannot read half of it.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << dir << "args.txt.part\"\nmv \"" << dir
                          << "args.txt.part\" \"" << dir << "args.txt\"\n";
    ::chmod(script.c_str(), 0755);
    // The script's name contains a space; the quotes keep the path together as one program name.
    command = "\"" + script + "\"";
    // Finds nothing but notes each key it is asked for. The form gets its own copy of `sources`,
    // yet the keys still arrive here because the lambda captures the fixture.
    sources.findConnection = [this](const std::string& key) -> std::optional<core::DataCommConnection> {
      connectionKeys.push_back(key);
      return std::nullopt;
    };
    sources.findSubmitter = [](const std::string&) -> std::optional<core::DataCommSubmitter> { return std::nullopt; };
  }
  void TearDown() override {
    core::core().settings = core::Settings();
    std::filesystem::remove_all(dir);
  }

  // Slots are numbered from 1 as on the buttons' Tag, so slot(1) is element 0.
  core::DataCommSlot& slot(int n) { return core::core().settings.DataCommSlots[static_cast<std::size_t>(n - 1)]; }
  // `tab` counts from 1 too. Without a path the slot has no program, and its button is disabled.
  void useSlot(int n, int tab, const std::string& caption, const std::string& path = {}) {
    slot(n) = core::DataCommSlot{'A', caption, {}, path, tab, true};
  }
  // Null when no button carries the tag; the tests dereference the result at once, so they ask
  // only for slots they have set up.
  shell::TRwtButton* button(shell::TfrmDataCMenu& form, int tag) {
    for (auto* b : form.LaunchButtons()) {
      if (b->Tag == tag) return b;
    }
    return nullptr;
  }
  // The lines the script wrote, once it has run.
  std::vector<std::string> startedWith() {
    const std::string path = dir + "args.txt";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The program runs on its own, so its file is awaited for up to 20 seconds. Events are
    // processed meanwhile, which lets the form's timers fire. After a timeout the result is an
    // empty list.
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Removed so that a later call waits for a new run instead of reading this one again.
    std::filesystem::remove(path);
    return lines;
  }

  std::string dir, script;
  std::string command;  // the script as a program command
  core::DataCommSources sources;
  std::vector<std::string> connectionKeys;
  platform::RecordingInteraction ui;
  // Built from ui, so it must be declared after it; members are destroyed in reverse order, which
  // ends `scoped` while ui still exists.
  platform::ScopedInteraction scoped{ui};
};

TEST_F(ShellDataCommMenus, ButtonsAndSheetsFollowTheSlotSettings) {
  {
    core::core().settings.DataCommAllowPathChange = false;
    core::core().settings.DataCommAllowUnusedConfig = false;
    useSlot(3, 1, "Send Claims", command);
    shell::TfrmDataCMenu form(core::core(), sources);
    EXPECT_EQ(form.PageControlButtons, nullptr);
    // One slot in use gives two buttons: the launch button and a disabled placeholder.
    ASSERT_EQ(form.LaunchButtons().size(), 2u);
    EXPECT_EQ(form.LaunchButtons()[0]->Caption().toStdString(), "Send Claims");
    EXPECT_TRUE(form.LaunchButtons()[0]->isEnabled());
    EXPECT_EQ(form.LaunchButtons()[1]->Caption().toStdString(), "Not Available");
    EXPECT_FALSE(form.LaunchButtons()[1]->isEnabled());
    // The form is not shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the button would appear with it.
    EXPECT_FALSE(form.BtnConfig->isVisibleTo(&form));
    saveShot(form, "datacomm_menu_one_slot.png");
  }
  {
    auto& s = core::core().settings;
    // Slot 3 is still set from the block above. Tab 1 now holds slots 1 and 3 and tab 3 holds slot
    // 2, which makes two sheets.
    useSlot(1, 1, "&Send", command);
    useSlot(2, 3, "Receive Reports With A Long Caption That Wraps Inside Its Button");  // no program: disabled
    slot(2).Configured = true;
    s.DataCommTab1Caption = "Outgoing";
    s.DataCommTab3Caption = "Incoming";
    // A sheet position, not a tab number: 1 selects the second sheet, which belongs to tab 3.
    s.LastDataCommTabSheetIndex = 1;
    s.DataCommAllowCaptionChange = true;
    s.DataCommShowButtonCaptionOnInvalidPath = true;
    shell::TfrmDataCMenu form(core::core(), sources);
    ASSERT_NE(form.PageControlButtons, nullptr);
    ASSERT_EQ(form.PageControlButtons->count(), 2);
    EXPECT_EQ(form.PageControlButtons->widget(0)->objectName().toStdString(), "DataCommTabSheet1");
    EXPECT_EQ(form.PageControlButtons->widget(1)->objectName().toStdString(), "DataCommTabSheet3");
    EXPECT_EQ(form.PageControlButtons->tabText(1).toStdString(), "Incoming");
    EXPECT_EQ(form.PageControlButtons->currentIndex(), 1);
    EXPECT_TRUE(form.BtnConfig->isVisibleTo(&form));
    EXPECT_TRUE(button(form, 1)->isEnabled());
    EXPECT_FALSE(button(form, 2)->isEnabled());
    // The slot has no program but keeps its own caption, since
    // DataCommShowButtonCaptionOnInvalidPath is set.
    EXPECT_EQ(button(form, 2)->Caption().toStdString(), slot(2).Caption);
    form.show();
    saveShot(form, "datacomm_menu_sheets.png");
    form.PageControlButtons->setCurrentIndex(0);
    form.reject();
    // The setting was 1 before, so 0 shows that reject() went through done() and stored the sheet
    // chosen last.
    EXPECT_EQ(s.LastDataCommTabSheetIndex, 0);
  }
}

TEST_F(ShellDataCommMenus, LaunchStartsTheProgramWithItsArgumentsAndLogs) {
  auto& s = core::core().settings;
  s.DataCommTab1Caption = "Tab A";
  // The /COMMLOBU switch is meant for the launcher: it leads to a connection lookup with MCR in
  // the key and is not passed on, so the script sees three arguments.
  useSlot(1, 1, "&Send", "\"" + script + "\" /COMMLOBU=mcr first \"two words\" $HOME;x");
  useSlot(2, 1, "Broken", "\"" + dir + "missing program\" -a");
  shell::TfrmDataCMenu form(core::core(), sources);

  form.LaunchDataCommSlot(*button(form, 1));
  EXPECT_EQ(form.LastOutcome(), shell::configuration::LaunchOutcome::Started);
  // An argument vector: no shell expands or splits anything.
  EXPECT_EQ(startedWith(), (std::vector<std::string>{"first", "two words", "$HOME;x"}));
  bool mcrAsked = false;
  for (const auto& key : connectionKeys) mcrAsked |= QString::fromStdString(key).contains("MCR", Qt::CaseInsensitive);
  EXPECT_TRUE(mcrAsked);
  const std::string log = readFile(dir + "BCCLMACT.LOG");
  EXPECT_NE(log.find("Launching data comm function (Tab A - Send)"), std::string::npos);
  EXPECT_NE(log.find("Successfully launched data comm function"), std::string::npos);

  // A second click within the wait interval does nothing.
  ASSERT_TRUE(form.Busy());
  form.LaunchDataCommSlot(*button(form, 1));
  EXPECT_EQ(form.LastOutcome(), shell::configuration::LaunchOutcome::Ignored);

  // A program that is not there starts nothing and says why.
  shell::TfrmDataCMenu other(core::core(), sources);
  // This form has its own busy_, so the guard still running in the first one does not swallow the
  // call.
  other.LaunchDataCommSlot(*button(other, 2));
  EXPECT_EQ(other.LastOutcome(), shell::configuration::LaunchOutcome::NotAccepted);
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(), shell::configuration::UnparsableLaunchPathError());
}

TEST_F(ShellDataCommMenus, EditConfigurationRefreshesTheButtons) {
  auto& s = core::core().settings;
  s.DataCommAllowPathChange = true;
  useSlot(1, 1, "Send", command);
  useSlot(2, 1, "Receive");
  bool edited = false;
  // Stands in for the Preferences dialog. It changes a caption and gives slot 2 a program, and
  // both must show on the existing buttons afterwards.
  shell::TfrmDataCMenu form(core::core(), sources, nullptr, [&] {
    edited = true;
    slot(1).Caption = "Send Now";
    slot(2).Path = command;
  });
  EXPECT_FALSE(button(form, 2)->isEnabled());
  // click() runs the handler before it returns, so the results can be checked at once.
  form.BtnConfig->click();
  EXPECT_TRUE(edited);
  EXPECT_EQ(button(form, 1)->Caption().toStdString(), "Send Now");
  EXPECT_TRUE(button(form, 2)->isEnabled());
}

TEST_F(ShellDataCommMenus, Ansi835ButtonsNeedAccessAndAProgram) {
  auto& s = core::core().settings;
  s.AllowAnsi835AccessUB92 = true;
  s.AllowAnsi835Access1500 = true;
  s.RunReportManagerSilentAnsi835 = false;
  s.AnsiUB92Path = "\"" + script + "\" -inst";
  // Access is granted for both kinds, so the missing program alone accounts for the disabled
  // button.
  s.Ansi1500Path = dir + "nothing-here";
  shell::TfrmANSI form(core::core());
  EXPECT_TRUE(form.cmdUB92->isEnabled());
  EXPECT_FALSE(form.cmd1500->isEnabled());
  saveShot(form, "ansi835_menu.png");
  form.cmdUB92->click();
  EXPECT_EQ(startedWith(), std::vector<std::string>{"-inst"});
  EXPECT_TRUE(form.Busy());
}

// The silent report archive runs first; the one-second guard against a
// double click starts after it, not while it runs.
TEST_F(ShellDataCommMenus, Ansi835WaitTimerStartsAfterTheArchiveRun) {
  auto& s = core::core().settings;
  s.AllowAnsi835AccessUB92 = true;
  s.AnsiUB92Path = "\"" + script + "\" -inst";
  s.RunReportManagerSilentAnsi835 = true;
  s.SkipRunReportManagerSilentEmptyMailboxAnsi835 = false;
  const std::string archiver = dir + "archiver.sh";
  // The archiver sleeps 1.5 seconds, longer than the 1000 ms interval. A timer started at the
  // click would be due before the archive ends, and the checks below would find it run out or with
  // no time left.
  std::ofstream(archiver) << "#!/bin/sh\nsleep 1.5\n";
  ::chmod(archiver.c_str(), 0755);
  s.ReportManagerLaunchPathUB92 = archiver;
  shell::TfrmANSI form(core::core());
  form.cmdUB92->click();
  EXPECT_EQ(startedWith(), std::vector<std::string>{"-inst"});
  EXPECT_TRUE(form.Busy());
  EXPECT_TRUE(form.WaitTimer->isActive());
  EXPECT_GT(form.WaitTimer->remainingTime(), 0);
}

}  // namespace
