/*
 * Checks the main window's decisions that need no window: button layout, shortcuts, start
 * position, mail texts, the questions at close and the startup notices. Most tests walk a table of
 * cases, passing plain values or a core::Settings to a free function and comparing the result. No
 * fixture or shared state ties the tests together, so they may run in any order. The close
 * questions are the one part that talks to a user, through a RecordingInteraction loaded with
 * answers beforehand.
 */
#include "shell/mainwindow/main_window_logic.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/interaction/recording_interaction.h"

namespace shell {
namespace {

// A button takes 44 pixels, with a margin of 4 at either end. With the portal and web link hidden,
// eight remain: 4 + 8 * 44 + 4 = 360. Hiding a button left of cmdUtility moves cmdUtility 44 to
// the left, while hiding one to its right only shortens the panel.
TEST(ShellMainWindowLayout, HiddenButtonsCloseTheirGaps) {
  struct Case {
    bool portal, hideSchedule, hideMail;
    const char* web;
    int width;
    int utilityLeft;
  };
  const Case cases[] = {
      {false, false, false, "None", 4 + 8 * 44 + 4, 4 + 6 * 44},     // defaults: portal and web link hidden
      {false, false, true, "None", 4 + 7 * 44 + 4, 4 + 6 * 44},      // ends 4 after cmdUtility
      {true, false, false, "http://x", 4 + 10 * 44 + 4, 4 + 7 * 44}, // all ten
      {false, true, true, "none", 4 + 7 * 44 + 4, 4 + 5 * 44},       // "none" is not "None"
  };
  for (const auto& c : cases) {
    core::Settings s;
    s.ShowBravellPortalLaunchButton = c.portal;
    s.HideClaimActivitySchedulingButton = c.hideSchedule;
    s.HideSendEMailButton = c.hideMail;
    s.WebSupportLinkURL = c.web;
    const ButtonLayout l = ComputeButtonLayout(s);
    EXPECT_EQ(l.clientWidth, c.width) << c.web << c.hideMail;
    EXPECT_EQ(l.left[kButtonUtility], c.utilityLeft);
    // The first button keeps its left edge at 4 whichever others are hidden.
    EXPECT_EQ(l.left[kButtonClaimUB92], 4);
  }
  // The same rule without fixed numbers: once e-mail is hidden and the web link is off by default,
  // cmdUtility is the last button, so the panel ends 44 + 4 after its left edge.
  core::Settings s;
  s.HideSendEMailButton = true;
  EXPECT_EQ(ComputeButtonLayout(s).clientWidth, ComputeButtonLayout(s).left[kButtonUtility] + 44 + 4);
}

// The height grows by a whole factor, not in proportion. At 120 pixels per inch (1.25 times 96) it
// stays 19, and at 144 (1.5 times) it is already doubled to 38, the same as at 192.
TEST(ShellMainWindowLayout, StatusBarScalesAbove96PixelsPerInch) {
  EXPECT_EQ(ScaledStatusBarHeight(19, 96), 19);
  EXPECT_EQ(ScaledStatusBarHeight(19, 120), 19);
  EXPECT_EQ(ScaledStatusBarHeight(19, 144), 38);
  EXPECT_EQ(ScaledStatusBarHeight(19, 192), 38);
}

// The kind says what to run and consumed says whether the key is kept from the menus; the two are
// independent. A letter that belongs to a button is consumed with Alt even when its button cannot
// run, otherwise a menu mnemonic with the same letter would fire instead.
TEST(ShellMainWindowShortcuts, AltLettersRunEnabledButtonsAndAreAlwaysConsumed) {
  std::array<bool, kMainButtonCount> enabled{}, visible{};
  enabled.fill(true);
  visible.fill(true);
  // The hidden button stays enabled, so the 'E' case depends on visibility alone.
  visible[kButtonEmail] = false;
  struct Case {
    int key;
    bool alt, ctrl;
    ShortcutDecision::Kind kind;
    int button;
    bool consumed;
  };
  const Case cases[] = {
      {'C', true, false, ShortcutDecision::Button, kButtonClaimUB92, true},
      {'L', true, false, ShortcutDecision::Button, kButtonClaim1500, true},
      {'U', true, false, ShortcutDecision::Button, kButtonUtility, true},
      {'E', true, false, ShortcutDecision::None, -1, true},   // hidden e-mail: consumed, nothing runs
      {'C', true, true, ShortcutDecision::None, -1, false},   // Ctrl+Alt+C opens nothing
      {'C', false, false, ShortcutDecision::None, -1, false},
      {'Z', true, false, ShortcutDecision::None, -1, false},  // not ours: the menus may have it
      {kKeyF9, true, true, ShortcutDecision::ToggleDebugMenu, -1, true},
      {kKeyF10, true, true, ShortcutDecision::SuperuserAuthorization, -1, true},
      {kKeyF10, true, false, ShortcutDecision::None, -1, false},
  };
  for (const auto& c : cases) {
    const ShortcutDecision d = ResolveShortcut(c.key, c.alt, c.ctrl, enabled, visible);
    EXPECT_EQ(d.kind, c.kind) << c.key;
    EXPECT_EQ(d.button, c.button) << c.key;
    EXPECT_EQ(d.consumed, c.consumed) << c.key;
  }
  // The reverse of the e-mail case: visible but disabled. Alt+N runs nothing and is still
  // consumed.
  enabled[kButtonFiles] = false;
  const ShortcutDecision d = ResolveShortcut('N', true, false, enabled, visible);
  EXPECT_EQ(d.kind, ShortcutDecision::None);
  EXPECT_TRUE(d.consumed);
}

TEST(ShellMainWindowPosition, MethodsAndClampingIntoTheWorkArea) {
  // The origin is not (0, 0), so a calculation that uses only width and height gives a wrong
  // answer here.
  const ScreenRect wa{100, 50, 1000, 700};  // right 1100, bottom 750
  struct Case {
    int method;
    ScreenPoint remembered;
    int w, h;
    ScreenPoint expected;
  };
  // Methods 0 to 3 are the corners and 4 is the remembered point. Method 1 with a width of 300
  // gives 1100 - 300 = 800. The remembered (1000, 720) would run past the right and bottom edges,
  // so it becomes (800, 650). With a width of 1200 the left edge would be 1100 - 1200 = -100 and
  // is raised to 100: the left and top limits win over the right and bottom ones.
  const Case cases[] = {
      {0, {}, 300, 100, {100, 50}},
      {1, {}, 300, 100, {800, 50}},
      {2, {}, 300, 100, {100, 650}},
      {3, {}, 300, 100, {800, 650}},
      {4, {500, 400}, 300, 100, {500, 400}},
      {4, {1000, 720}, 300, 100, {800, 650}},  // pulled back inside
      {4, {-50, -20}, 300, 100, {100, 50}},
      {7, {}, 300, 100, {100, 50}},            // any other method: (0, 0), raised to the work area
      {1, {}, 1200, 100, {100, 50}},           // wider than the work area: left edge at its left
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MainFormPosition(c.method, c.remembered, c.w, c.h, wa), c.expected) << c.method;
  }
}

TEST(ShellMainWindowMail, VersionAndSubmitterTexts) {
  const platform::FileVersion v10{1, 0, 0, 0}, v123{1, 2, 3, 0}, v1204{1, 2, 0, 4};
  EXPECT_EQ(MailVersionText(" 2024 R1 ", v10, ""), "2024 R1 (1.0)");
  // The service pack goes inside the brackets after a product version, and follows the file
  // version directly when there is no product version.
  EXPECT_EQ(MailVersionText("2024 R1", v123, "2"), "2024 R1 (1.2.3 SP2)");
  EXPECT_EQ(MailVersionText("", v1204, ""), "1.2.0.4");
  EXPECT_EQ(MailVersionText("", v10, "5"), "1.0 SP5");
  // Without a file version the service pack is left out too.
  EXPECT_EQ(MailVersionText("2024", std::nullopt, "5"), "2024");
  EXPECT_EQ(MailVersionText("", std::nullopt, ""), "<< Unknown >>");

  // The text ends with a line break because the body puts it on a line of its own above the
  // version. With no IDs it is empty, without a stray break.
  EXPECT_EQ(MailSubmitterText("S1", "S2"), "Submitter ID: S1 (Inst) ; S2 (Prof)\n");
  EXPECT_EQ(MailSubmitterText("", "S2"), "Submitter ID: S2 (Prof)\n");
  EXPECT_EQ(MailSubmitterText("S1", ""), "Submitter ID: S1 (Inst)\n");
  EXPECT_EQ(MailSubmitterText("", ""), "");
}

TEST(ShellMainWindowMail, AddressWithEncodedBody) {
  core::Settings s;
  s.ProductName = "Kestr32";
  s.MailAddress = "help@example.com";
  const std::string submitter = MailSubmitterText("S1", "");
  // Submitter IDs are off by default.
  EXPECT_EQ(MailBodyText(s, submitter, "1.0"), "Kestr32 Version 1.0  (do not delete version info ... enter message below)");
  s.IncludeSubmitterIDsInMailBody = true;
  const std::string body = MailBodyText(s, submitter, "1.0");
  EXPECT_EQ(MailToAddress(s.MailAddress, body),
            "mailto:help@example.com?body=Submitter%20ID%3A%20S1%20%28Inst%29%0AKestr32%20Version%201.0%20%20"
            "%28do%20not%20delete%20version%20info%20...%20enter%20message%20below%29");
  // The submitter switch is still on here, yet no body is left: the IDs appear only together with
  // the version line. An empty body also drops the "?body=" part.
  s.IncludeProductVersionInMailBody = false;
  EXPECT_EQ(MailToAddress(s.MailAddress, MailBodyText(s, submitter, "1.0")), "mailto:help@example.com");
}

// The queue question names the kinds of claims that are waiting, and no waiting claims means an
// empty text, so nothing is asked. With both kinds it speaks of "queues", with one of "queue".
TEST(ShellMainWindowCloseQuery, QuestionsAndAnswers) {
  EXPECT_EQ(StatusQueueCloseQuestion(false, false), "");
  EXPECT_EQ(StatusQueueCloseQuestion(true, true),
            "Claim status requests for both Institutional and Professional claims have been queued, but have not been "
            "prepared for transmission. Closing the program will clear the request queues. Do you want to close the "
            "program anyway?");
  EXPECT_EQ(StatusQueueCloseQuestion(false, true),
            "Claim status requests for one or more Professional claims have been queued, but have not been prepared "
            "for transmission. Closing the program will clear the request queue. Do you want to close the program "
            "anyway?");
  EXPECT_NE(StatusQueueCloseQuestion(true, false).find("one or more Institutional claims"), std::string::npos);

  using platform::ModalResult;
  // The answers are given in the order of the questions. The window closes only if none of them
  // was answered No, and both queues together count as one question.
  struct Case {
    bool warn, scheduled, inst, prof;
    std::vector<ModalResult> answers;
    std::size_t questions;
    bool closes;
  };
  const Case cases[] = {
      {true, false, false, false, {}, 0, true},
      {false, true, false, false, {}, 0, true},  // warning switched off
      {true, true, false, false, {ModalResult::no}, 1, false},
      {true, true, true, false, {ModalResult::no, ModalResult::yes}, 2, false},  // No first: still asks the second
      {true, true, false, true, {ModalResult::yes, ModalResult::yes}, 2, true},
      {true, false, true, true, {ModalResult::no}, 1, false},
  };
  for (const auto& c : cases) {
    platform::RecordingInteraction ui;
    for (auto a : c.answers) ui.answerNext(a);
    EXPECT_EQ(AskCloseQuestions(ui, c.warn, c.scheduled, c.inst, c.prof), c.closes);
    ASSERT_EQ(ui.calls().size(), c.questions);
    // The schedule question comes before the queue question when both apply.
    if (c.scheduled && c.warn) {
      EXPECT_EQ(ui.texts()[0], kScheduledWorkCloseQuestion);
    }
    for (const auto& call : ui.calls()) EXPECT_EQ(call.buttons, platform::kYesNo);
  }
}

// The notice counts the days left: 2 gives "2 days", 1 gives "1 day" and 0 the final-day sentence.
// An empty site text is replaced by a built-in one.
TEST(ShellMainWindowTexts, StartupNoticesAndAddresses) {
  EXPECT_EQ(WindowsXPGraceNotice("Upgrade now.", 2),
            "Upgrade now. You must act immediately! This program will cease to operate in 2 days when the grace "
            "period expires.");
  EXPECT_EQ(WindowsXPGraceNotice("W.", 1),
            "W. You must act immediately! This program will cease to operate in 1 day when the grace period expires.");
  EXPECT_EQ(WindowsXPGraceNotice("W.", 0), "W. You must act immediately! This is your FINAL day of operation.");
  EXPECT_TRUE(WindowsXPGraceNotice("", 3).starts_with("This computer is running the Windows XP"));
  EXPECT_TRUE(WindowsXPRefusal("Gone.") == "Gone. This program will now exit.");

  // The folder placeholder is matched in any letter case and takes the backslash after it along,
  // since the folder already ends with a slash. Only the file name is put in capitals; the folder
  // keeps its spelling, which matters on a case-sensitive file system.
  EXPECT_EQ(ExpandEngineFileName("%server_dir%\\trigger.txt", "/srv/Kestr/", "/opt/i/"), "/srv/Kestr/TRIGGER.TXT");
  EXPECT_EQ(ExpandEngineFileName("%INSTALL_DIR%\\err.txt", "/srv/", "/opt/I/"), "/opt/I/ERR.TXT");
  EXPECT_EQ(ExpandEngineFileName("errorlog.txt", "/srv/", "/opt/"), "ERRORLOG.TXT");

  // Only the first placeholder is filled in, with the address percent-encoded: the space becomes
  // %20 and the @ becomes %40.
  EXPECT_EQ(PortalAddress("https://p/x?u=%USER_EMAIL%&v=%USER_EMAIL%", "a b@c"), "https://p/x?u=a%20b%40c&v=%USER_EMAIL%");
  EXPECT_EQ(PortalAddress("https://p/x", "a@c"), "https://p/x");
}

}  // namespace
}  // namespace shell
