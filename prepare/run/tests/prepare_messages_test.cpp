/*
 * Checks the prepare messages against a recorded user interaction. An interactive run logs a text
 * and shows it, an unattended one only logs it, and both set the database error flag. The log goes
 * to a fresh folder under /tmp, which is read back and then removed. A second test pins how the
 * database failure text is put together.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/core_state.h"
#include "platform/interaction/recording_interaction.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"

namespace prepare::run {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PrepareMessage, TheKindsLogFirstABoxOnlyWhenInteractive) {
  char pattern[] = "/tmp/kestr-prepmsg-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/";
  core::Core c;
  c.folders.InstallDir = folder;
  platform::RecordingInteraction ui;

  for (bool interactive : {true, false}) {
    SCOPED_TRACE(interactive ? "interactive" : "unattended");
    // Both passes share ui and c, so what the first one recorded and set must go before the second
    // can prove anything.
    ui.clear();
    c.DatabaseErrorOccurred = false;
    PrepareMessage messages(c, ProfessionalPrepare(), ui, interactive);
    messages.Error("Table trouble.", true);
    // Queued in both passes. Unattended, no box takes it and Message gives none instead of yes.
    ui.answerNext(platform::ModalResult::yes);
    const platform::ModalResult answer =
        messages.Message("Go on?", platform::MessageKind::warning, platform::kYesNo, 0, false);
    EXPECT_TRUE(c.DatabaseErrorOccurred);
    if (interactive) {
      EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Table trouble.", "Go on?"}));
      EXPECT_EQ(answer, platform::ModalResult::yes);
    } else {
      EXPECT_TRUE(ui.calls().empty());
      EXPECT_EQ(answer, platform::ModalResult::none);  // nobody to say yes
      ui.clear();
    }
  }
  const std::string log = ReadFile(folder + "BSCLMACT.LOG");
  EXPECT_NE(log.find(": Table trouble."), std::string::npos);
  // The first and last places differ only if the text occurs at least twice. Were it missing, both
  // would be npos and the check would fail too.
  EXPECT_NE(log.rfind(": Go on?"), log.find(": Go on?"));  // written by both runs
  EXPECT_FALSE(std::filesystem::exists(folder + "BCCLMACT.LOG"));
  std::filesystem::remove_all(folder);
}

TEST(PrepareMessage, DatabaseFailureTextCarriesTheAdviceTexts) {
  core::Core c;
  const std::string text = PrepareDatabaseFailureText(c, "Broken. ", kNothingPreparedTail);
  EXPECT_EQ(text, "Broken. " + core::ComposeDatabaseConsistencyText() + " " +
                      core::ComposeDatabaseErrorAdviceText(c.settings) + " " +
                      core::ComposeSupportPersistText(c.settings) + " No claims have been prepared for transmission.");
}

}  // namespace
}  // namespace prepare::run
