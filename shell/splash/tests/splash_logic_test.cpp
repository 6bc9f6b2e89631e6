/*
 * Checks the parts that need no window: the rich text reader with its HTML output, the macros of
 * the reminder text, the date rules, the preparation of a reminder, and the splash layout. The
 * HTML tests compare whole pages built with body and para, so a change in the written markup must
 * be made there too. The reminder tests fix the clock, because preparing a reminder depends on
 * today and also moves the date in the settings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/testing/unprivileged.h"
#include "shell/splash/reminder.h"
#include "shell/splash/rtf_document.h"
#include "shell/splash/splash_layout.h"

namespace shell {
namespace {

using core::test_support::writeFile;
using platform::delphi::EncodeDate;

std::string body(const std::string& paragraphs) { return "<html><body>" + paragraphs + "</body></html>"; }
std::string para(const std::string& inner, const std::string& extra = "") {
  return "<p style=\"margin:0;white-space:pre-wrap;" + extra + "\">" + inner + "</p>";
}

TEST(ShellSplashRtf, ConvertsTheSubsetToHtml) {
  struct Case {
    const char* name;
    std::string rtf;
    std::string html;
  };
  const Case cases[] = {
      {"paragraphs", R"({\rtf1\ansi Hello\par World})", body(para("Hello") + para("World"))},
      {"empty paragraph", R"({\rtf1 A\par\par B})", body(para("A") + para("&nbsp;") + para("B"))},
      {"bold italic underline",
       R"({\rtf1 n \b bold\b0  \i it\i0  \ul u\ulnone  \b\i\ul all\plain  x})",
       body(para("n <span style=\"font-weight:bold;\">bold</span> <span style=\"font-style:italic;\">it</span> "
                 "<span style=\"text-decoration:underline;\">u</span> <span style=\"font-weight:bold;font-style:"
                 "italic;text-decoration:underline;\">all</span> x"))},
      {"groups restore the style", R"({\rtf1 a{\b b}c})",
       body(para("a<span style=\"font-weight:bold;\">b</span>c"))},
      {"font size", R"({\rtf1\fs28 big\fs21  odd})",
       body(para("<span style=\"font-size:14pt;\">big</span><span style=\"font-size:10.5pt;\"> odd</span>"))},
      {"colour table",
       R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green128\blue255;}\cf1 red\cf2 blue\cf0  auto})",
       body(para("<span style=\"color:#ff0000;\">red</span><span style=\"color:#0080ff;\">blue</span> auto"))},
      {"line and tab", R"({\rtf1 a\line b\tab c})", body(para("a<br>b&#9;c"))},
      {"1252 escapes", R"({\rtf1 caf\'e9 \'80 \'93q\'94})", body(para("caf&#233; &#8364; &#8220;q&#8221;"))},
      {"unicode with fallback", R"({\rtf1 \u8364?x \uc2\u20320??y \u-3913?})",
       body(para("&#8364;x &#20320;y &#61623;"))},
      {"surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", body(para("&#128512;"))},
      {"escaped specials", R"({\rtf1 \{x\} a\\b <&>"})", body(para("{x} a\\b &lt;&amp;&gt;&quot;"))},
      {"skipped destinations",
       R"({\rtf1{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}}{\info{\title T}}{\*\generator W;}{\*\unknown z}Text})",
       body(para("Text"))},
      {"field result shown, instruction skipped",
       R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", body(para("link"))},
      {"alignment", R"({\rtf1\qc mid\par\pard right\qr\par\pard left})",
       body(para("mid", "text-align:center;") + para("right", "text-align:right;") + para("left"))},
      {"file line ends ignored", "{\\rtf1 one\r\ntwo\\par\r\n}", body(para("onetwo"))},
      {"binary skipped", "{\\rtf1 a{\\*\\blob\\bin3 }}}}b}", body(para("ab"))},
      {"plain text file", "first\r\nsecond <b>\r\n", body(para("first") + para("second &lt;b&gt;"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RtfDocument doc = ParseRtf(c.rtf);
    EXPECT_FALSE(doc.damaged);
    EXPECT_EQ(RtfDocumentToHtml(doc), c.html);
  }
}

TEST(ShellSplashRtf, UnbalancedBracesAreDamage) {
  // Braces left open, one closed too often, and a text with two of each. The last shows that
  // comparing totals is not enough: the depth falls below zero at the second closing brace.
  for (const char* text : {"{\\rtf1 {open", "{\\rtf1 x}}", "{\\rtf1 x}} more {"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(ParseRtf(text).damaged);
  }
  // Arbitrary bytes never crash the reader.
  std::string noise = "{\\rtf1";
  // 131 is odd, so the values run through all 256 bytes before repeating, 16 times in 4096 steps.
  // Passing means only that reading and writing come to an end.
  for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 131 + 7) % 256));
  const RtfDocument doc = ParseRtf(noise);
  (void)RtfDocumentToHtml(doc);
}

RtfDocument lines(const std::string& text) { return PlainTextDocument(text); }
std::vector<std::string> textOf(const RtfDocument& doc) {
  std::vector<std::string> out;
  for (const auto& p : doc.paragraphs) out.push_back(ParagraphAnsiText(p));
  return out;
}

TEST(ShellSplashReminderText, ReplaceMacroOnce) {
  std::string line = "A %product_name% and %PRODUCT_NAME%";
  // The macro is found in either case, but only the first one is replaced per call; the return
  // value tells whether there was one.
  EXPECT_TRUE(ReplaceMacroOnce(line, "%PRODUCT_NAME%", "Kestra"));
  EXPECT_EQ(line, "A Kestra and %PRODUCT_NAME%");
  EXPECT_FALSE(ReplaceMacroOnce(line, "%FULL_VERSION_STR%", "1"));
  std::u32string wide = U"\u20AC %Full_Version_Str%";
  EXPECT_TRUE(ReplaceMacroOnce(wide, "%FULL_VERSION_STR%", "4.2"));
  EXPECT_EQ(wide, U"\u20AC 4.2");
}

TEST(ShellSplashReminderText, ExpandsMacrosAndFormLines) {
  // Only upper-case form macros at the start of a line set the layout. Those with a usable value
  // are taken out, so seven lines become four.
  RtfDocument doc = lines(
      "%FORM_CAPTION%  Update due \r\n"
      "Welcome to %Product_Name% %FULL_VERSION_STR% (%PRODUCT_NAME%)\r\n"
      "%FORM_WIDTH% 500\r\n"
      "%FORM_HEIGHT%abc\r\n"
      "%form_width% 300\r\n"
      " %FORM_HEIGHT% 40\r\n"
      "%FORM_HEIGHT% 410\r\n");
  ReminderFormLayout layout;
  // Going up from the last line, 410 sets the height first and "abc" then sets it to 0. The
  // product name holds its own macro; replacing until none is left would never end.
  ExpandReminderText(doc, {"Kestra %PRODUCT_NAME%", "4.2 (4.2.1)"}, layout);
  EXPECT_EQ(layout.width, 500);
  // Read last to first: the non-numeric height line comes last and gives 0.
  EXPECT_EQ(layout.height, 0);
  EXPECT_TRUE(layout.hasCaption);
  EXPECT_EQ(layout.caption, U"Update due");
  EXPECT_EQ(textOf(doc), (std::vector<std::string>{
                             // A value holding its own macro is not expanded again.
                             "Welcome to Kestra %PRODUCT_NAME% 4.2 (4.2.1) (Kestra %PRODUCT_NAME%)",
                             "%FORM_HEIGHT%abc",  // stays visible
                             "%form_width% 300",  // only upper case counts
                             " %FORM_HEIGHT% 40",  // only at the start of a line
                         }));
}

TEST(ShellSplashReminderText, MacroInStyledTextKeepsTheStyleOfItsStart) {
  // The macro runs from the bold group into plain text. It is matched across the two styles, its
  // replacement takes the bold of the first character, and the "!" stays plain.
  RtfDocument doc = ParseRtf(R"({\rtf1 Hi {\b %PRODUCT}_NAME%!})");
  ReminderFormLayout layout;
  ExpandReminderText(doc, {"KZ", ""}, layout);
  EXPECT_EQ(RtfDocumentToHtml(doc), body(para("Hi <span style=\"font-weight:bold;\">KZ</span>!")));
}

TEST(ShellSplashReminderDates, NextReminderDate) {
  struct Case {
    int y, m, d;
    const char* interval;
    int ey, em, ed;
  };
  // M takes a day of the month, Q a day in the first month of the next quarter, W a weekday with 1
  // for Sunday; a bare number counts days. In each row the result lies after the start: December
  // 15 with m15 gives January 15. M31 on April 20 gives April 30, as April has no 31st. Unreadable
  // days become the 15th after M and Monday after W; other texts give 7 days.
  const Case cases[] = {
      {2024, 1, 30, "M31", 2024, 1, 31},  {2024, 1, 31, "M31", 2024, 2, 28},  {2024, 12, 15, "m15", 2025, 1, 15},
      {2024, 3, 14, "M15", 2024, 3, 15},  {2024, 4, 20, "M31", 2024, 4, 30},  {2024, 5, 31, "M31", 2024, 6, 30},
      {2024, 6, 1, "Mx", 2024, 6, 15},    {2024, 6, 1, "M0", 2024, 6, 15},    {2024, 6, 1, "M32", 2024, 6, 15},
      {2024, 2, 10, "Q31", 2024, 4, 30},  {2024, 11, 3, "Q15", 2025, 1, 15},  {2024, 5, 1, "q31", 2024, 7, 31},
      {2024, 9, 30, "Q1", 2024, 10, 1},
      {2024, 3, 10, "W1", 2024, 3, 17},  // a Sunday: the next Sunday
      {2024, 3, 10, "W7", 2024, 3, 16},   {2024, 3, 10, "W9", 2024, 3, 11},   {2024, 3, 10, "w", 2024, 3, 11},
      {2024, 3, 10, "X", 2024, 3, 17},    {2024, 3, 10, "10", 2024, 3, 20},   {2024, 3, 10, "", 2024, 3, 17},
      {2024, 3, 10, "-3", 2024, 3, 17},   {2024, 3, 10, "0", 2024, 3, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    // The added 0.4 is a time of day; the result must be a whole day without it.
    EXPECT_EQ(NextReminderDate(EncodeDate(c.y, c.m, c.d) + 0.4, c.interval), EncodeDate(c.ey, c.em, c.ed));
  }
}

class ShellSplashReminder : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    c->settings.ProductName = "Kestra";
    c->settings.UpdateReminderInterval = "10";
  }
  platform::delphi::ScopedFixedClock clock{EncodeDate(2024, 3, 10) + 0.5};
  const double today = EncodeDate(2024, 3, 10);
};

TEST_F(ShellSplashReminder, NotDueDoesNothing) {
  writeFile(server + "REMINDER.RTF", "{\\rtf1 x}");
  // 0 means no reminder is set, and today + 1 is still ahead. The file exists, so only the date
  // holds the reminder back, and it must stay unchanged.
  for (double date : {0.0, today + 1}) {
    c->settings.UpdateReminderDate = date;
    const ProgramReminder r = PrepareProgramReminder(*c);
    EXPECT_FALSE(r.show);
    EXPECT_EQ(c->settings.UpdateReminderDate, date);
  }
}

TEST_F(ShellSplashReminder, DueReminderShowsTextAndMovesTheDate) {
  // The lower-case file name must be found as well. The width line sets 640 and disappears from
  // the text; with no height line the height stays 0, which the window replaces by its default.
  writeFile(server + "reminder.rtf", "{\\rtf1 %FORM_WIDTH% 640\\par Renew %PRODUCT_NAME% now.\\par}");
  c->settings.UpdateReminderDate = today;
  c->settings.UpdateReminderURL = "https://renew.example/";
  const ProgramReminder r = PrepareProgramReminder(*c);
  ASSERT_TRUE(r.show);
  EXPECT_EQ(r.html, body(para("Renew Kestra now.")));
  EXPECT_EQ(r.caption, U"Kestra Program Reminder");
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 0);
  EXPECT_TRUE(r.clickable);
  EXPECT_EQ(c->settings.UpdateReminderDate, today + 10);
}

TEST_F(ShellSplashReminder, MissingDamagedOrUnreadableFileStillMovesTheDate) {
  // Three days overdue: the next date counts from today, so it is today + 10 and not today + 7. A
  // missing file is not reported as a problem, unlike a damaged one.
  c->settings.UpdateReminderDate = today - 3;
  ProgramReminder r = PrepareProgramReminder(*c);
  EXPECT_FALSE(r.show);
  EXPECT_TRUE(r.problem.empty());
  EXPECT_EQ(c->settings.UpdateReminderDate, today + 10);

  writeFile(server + "REMINDER.RTF", "{\\rtf1 {\\b cut off");
  c->settings.UpdateReminderDate = today;
  r = PrepareProgramReminder(*c);
  EXPECT_FALSE(r.show);
  EXPECT_EQ(r.problem, DamagedReminderText(server + "REMINDER.RTF"));
  EXPECT_EQ(c->settings.UpdateReminderDate, today + 10);

  // Root reads every file: the check runs as an ordinary user.
  writeFile(server + "REMINDER.RTF", "{\\rtf1 fine}");
  chmod((server + "REMINDER.RTF").c_str(), 0);
  // Other users may pass through the folders but not list them, so it is the file's own mode that
  // stops the reading.
  chmod(root.c_str(), 0711);
  chmod(server.c_str(), 0711);
  c->settings.UpdateReminderDate = today;
  const std::string expected = UnreadableReminderText(server + "REMINDER.RTF");
  EXPECT_TRUE(platform::testing::runUnprivileged([&] {
    const ProgramReminder unreadable = PrepareProgramReminder(*c);
    return !unreadable.show && unreadable.problem == expected;
  }));
}

using ShellSplashLayout = core::test_support::Installation;

TEST_F(ShellSplashLayout, PictureAndLabels) {
  useFolders();
  core::Settings& s = c->settings;
  s.ProductName = "Acme Claims";
  s.SplashProductNameTop = "40";
  s.SplashCopyrightTop = "-";
  SplashLayout l = ComputeSplashLayout(*c);
  EXPECT_EQ(l.picture, SplashPicture::builtInNoProduct);
  EXPECT_TRUE(l.showProductName);
  EXPECT_EQ(l.productNameTop, 40);
  EXPECT_FALSE(l.showCopyright);

  // The first character decides: "-1" hides the name and is not read as a position.
  s.SplashProductNameTop = "-1";
  s.SplashCopyrightTop = "x";  // unreadable: ignored
  l = ComputeSplashLayout(*c);
  EXPECT_FALSE(l.showProductName);
  EXPECT_TRUE(l.showCopyright);
  EXPECT_FALSE(l.copyrightTop);

  s.ProductName = "kestra zenta Pro";
  EXPECT_EQ(ComputeSplashLayout(*c).picture, SplashPicture::builtInProduct);
  EXPECT_TRUE(IsBuiltInProductName("BRAVELL | KESTRA Claims"));
  EXPECT_FALSE(IsBuiltInProductName("BRAVELL |"));

  // A client workstation copies the pictures it lacks; the local one wins.
  c->folders.InstallDir = root + "/client/";
  std::filesystem::create_directories(c->folders.InstallDir);
  // The layout only asks whether the file exists, so two bytes are enough here.
  writeFile(server + "SPLASH.BMP", "BM");
  writeFile(server + "SPLASHSM.BMP", "BM");
  ASSERT_TRUE(IsClientWorkstation(*c));
  CopySplashPictures(*c);
  EXPECT_TRUE(std::filesystem::exists(c->folders.InstallDir + "SPLASH.BMP"));
  EXPECT_TRUE(std::filesystem::exists(c->folders.InstallDir + "SPLASHSM.BMP"));
  // The product name still begins with a built-in one, yet the copied picture wins.
  l = ComputeSplashLayout(*c);
  EXPECT_EQ(l.picture, SplashPicture::localFile);
  EXPECT_EQ(l.picturePath, c->folders.InstallDir + "SPLASH.BMP");
  EXPECT_EQ(SplashTopValue(" 12 "), 12);
  EXPECT_FALSE(SplashTopValue("-3"));
}

}  // namespace
}  // namespace shell
