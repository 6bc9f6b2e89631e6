/*
 * Runs the KESTR_HETSVIEW program offscreen on a small report it writes to a temporary folder, and
 * checks that the program succeeds and leaves a readable screenshot wider than 200 pixels.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;

TEST(HETSViewStandIn, ShowsTheRequestAndReportAndSavesItsWindow) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("hetsview-" + std::to_string(::getpid()));
  fs::create_directories(dir / "with blank");
  const std::string report = (dir / "with blank" / "AR271TMP.TXT").string();
  {
    std::ofstream out(report, std::ios::binary);
    out << "REQUEST||SUB1|1234567893|1P|N|DOE|JANE||F|18264|1EG4TE5MK73|46023|0|JSMITH\r\n"
           "2100CD|NM1|IL|1|DOE|JANE|||MI|1EG4TE5MK73\r\n2110C|EB|1|IND||MA\r\n";
  }
  const std::string shot = (dir / "hetsview.png").string();
  platform::SpawnOptions o;
  o.program = KESTR_HETSVIEW;
  o.arguments = {report, (dir / "HETS271.DAT").string()};
  o.extraEnvironment = {{"KESTR_HETSVIEW_SCREENSHOT", shot}, {"QT_QPA_PLATFORM", "offscreen"}};
  platform::SpawnResult r = platform::spawnProcess(o);
  ASSERT_TRUE(r.started()) << r.errorText;
  const platform::ProcessStatus st = r.child.wait(30000);
  // A child still running when the wait gives up is ended here, before its folder is removed.
  if (!st.ended()) r.child.terminate();
  EXPECT_TRUE(st.succeeded());
  const QImage image(QString::fromStdString(shot));
  EXPECT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 200);
  fs::remove_all(dir);
}

}  // namespace
