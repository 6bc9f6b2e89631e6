// The recovery of an interrupted run over small tables: reversal, the
// finishing of a run that had been logged, the submitter put back, mode 1,
// cancel, skip, refused access and a record locked elsewhere.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/activity_log.h"
#include "core/test_support.h"
#include "dbaccess/cb_table.h"
#include "libs/prepcore/flat_file_writer.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/profile/profile.h"
#include "platform/safefile/safe_file.h"
#include "platform/testing/planted_files.h"
#include "prepare/recovery/interrupted_run_marker.h"
#include "prepare/recovery/prepare_recovery.h"
#include "prepare/recovery/tests/scripted_recovery_host.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/tests/prepare_run_fixture.h"

namespace prepare {
namespace {

namespace fs = std::filesystem;
using run::InstitutionalPrepare;
using run::PrepareFamily;
using run::ProfessionalPrepare;
using testing::Click;

// Follows symbolic links, so a link whose target is missing counts as absent. Where the link
// itself matters, the damaged marker's test asks symlink_status instead.
bool Exists(const std::string& path) { return fs::exists(path); }

// Names directly in the folder, subfolders' own names included but not what lies in them. Being a
// set, two results compare equal whatever order the folder is read in.
std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The interrupted run is laid down by hand: InterruptedRun writes the rows, files and marker a
// killed run would leave, Recover runs the recovery over them in this process, and Claim, Row,
// Submitter and Logged read back what it did. Tests with several cases call Fresh before each; the
// others rely on SetUp alone.
class PrepareRecoveryTest : public run::testing::PrepareRunFixture {
 protected:
  void SetUp() override {
    PrepareRunFixture::SetUp();
    // Both kinds' process tables, since several tests go through the two kinds in one body.
    CreateTables({"Institutional Prepare Process", "Professional Prepare Process"});
    outgoing = server + "mailbox/outgoing/";
    fs::create_directories(outgoing);
    for (const char* log : {"XBCLOG/DETAIL", "XBSLOG/DETAIL"}) fs::create_directories(data + log);
    // An empty section: a prepare key read back as an empty string later means that the recovery
    // did not write it.
    core::test_support::writeFile(server + "KESTR32.INI", "[Claim]\r\n");
    // The split folder the runs' markers name (read as the parameter of the program's own name).
    core::test_support::writeFile(install + "KESTR32", "program");
    // The same folder as outgoing, in the settings' own notation. The marker has to agree with it:
    // a marker that gives another split folder is one of the cases set aside as damaged further
    // down.
    c->settings.PrepareUB92Divide37OutputFolder = "%SERVER_DIR%\\mailbox\\outgoing";
    c->settings.Prepare1500Divide37OutputFolder = "%SERVER_DIR%\\mailbox\\outgoing";
  }

  // An interrupted run of the kind: claims 1 and 2 marked, claim 3 never
  // in it, rows for a claim that is gone, on the institutional side an
  // attachment marked and one gone; its output, split and archive files;
  // the submitter moved on from 1 to 2.
  void InterruptedRun(const PrepareFamily& family, const std::map<std::string, std::string>& markerChanges = {}) {
    // Claims 1 and 2 carry the run's date, 20250104, and have process rows. Claim 3 is also at TR
    // but with an older date and no process row, so a reset that went by LOCATION alone would
    // wrongly change it.
    const char* claims = family.institutional ? "BCCLAIM" : "BSCLAIM";
    for (const int n : {1, 2})
      Append(claims, {{"CLAIM", std::to_string(n)}, {"LOCATION", "TR"}, {"STATUS", "CLN"},
                      {"C_PROCDATE", "20250104"}, {"C_SERIAL", "000001"}});
    Append(claims, {{"CLAIM", "3"}, {"LOCATION", "TR"}, {"STATUS", "PD"}, {"C_PROCDATE", "20241201"}});
    // There is no claim 99: the recovery has to pass over a process row whose claim is gone and
    // still finish.
    for (const char* n : {"1", "2", "99"}) Append(family.processTable, {{"C_CLAIM", n}, {"C_STATUS", "CLN"}});
    if (family.institutional) {
      // The attachment stands at ERR while its process row below holds CLN. The CLN expected after
      // a reversal therefore cannot be the old value left in place.
      Append("BCMEDAT", {{"M_MEDNUM", "7"}, {"M_LOCATION", "TR"}, {"M_STATUS", "ERR"}, {"M_XMITDT", "20250104"}});
      Append("BCPREPPR", {{"C_CLAIM", "7"}, {"C_STATUS", "CLN"}, {"IP_OP", "01"}});
      // As with claim 99, no attachment 98 exists for this row.
      Append("BCPREPPR", {{"C_CLAIM", "98"}, {"C_STATUS", "CLN"}, {"IP_OP", "03"}});
    }
    // For the institutional kind the run's archive is BC250104.001, with BC250104.D01 and
    // BC250104.I01 under DETAIL. BC250103.001 is of the day before and OTHER.837I is not named in
    // the marker; both must outlive a reversal.
    const std::string prefix = family.logPrefix, log = std::string(family.logTable) + "/";
    for (const std::string& f : {server + Output(family), outgoing + "P1.837I", outgoing + "OTHER.837I",
                                 data + log + prefix + "250104.001", data + log + "DETAIL/" + prefix + "250104.D01",
                                 data + log + "DETAIL/" + prefix + "250104.I01", data + log + prefix + "250103.001"})
      core::test_support::writeFile(f, "file");
    // The submitter already holds the run's own values, serial 2 and, for the institutional kind,
    // file sequence 2. The professional kind has no sequence: empty here, 0 in the marker.
    Append("SUBMIT", {{"S_TYPE", std::string(1, family.submitterType)}, {"S_SERIAL", "000002"},
                      {"S_FILESEQ", family.institutional ? "2" : ""}});
    // SerialNo and FileSeq are the submitter's values to put back, PreparedSerialNo and
    // PreparedFileSeq those the run moved it on to. The second pair lets the recovery see whether
    // the submitter still stands where this run left it.
    std::map<std::string, std::string> keys = {
        {"PrepareType", family.prepareType},     {"ProcessDateTime", "01/04/2025 12:00:00"},
        {"UserID", "ANNE"},                      {"OutputFileName", Output(family)},
        {"OutputFormat", "E"},                   {"TestSubmission", "1"},
        {"TransmitWithErrors", "0"},             {"PrepareLOB", "COM"},
        {"PreparePayer", "12345"},               {"PrepareProvider", ""},
        {"SerialNo", "1"},                       {"FileSeq", family.institutional ? "1" : "0"},
        {"PreparedSerialNo", "2"},               {"PreparedFileSeq", family.institutional ? "2" : "0"},
        {"TransmitLogFileName", prefix + "250104.001"}, {"SplitFolder", outgoing},
        {"SplitFileCount", "1"},                 {"SplitFile1", "P1.837I"}};
    // Changes are laid over the full marker: a new value replaces or adds a key, and "-" takes the
    // key out altogether. A marker without TransmitLogFileName, as an older one would be, is made
    // that way.
    for (const auto& [key, value] : markerChanges) {
      if (value == "-")
        keys.erase(key);
      else
        keys[key] = value;
    }
    platform::IniDocument ini;
    for (const auto& [key, value] : keys) ini.setValue("PREPARE", key, value);
    // A failed ASSERT leaves this helper only; the calling test would go on without a marker, but
    // is already marked as failed.
    ASSERT_TRUE(ini.save(Marker(family)).ok());
  }

  static std::string Output(const PrepareFamily& family) { return family.institutional ? "BCTRANS.DAT" : "BSTRANS.DAT"; }
  std::string Marker(const PrepareFamily& family) const { return data + family.recoveryMarker; }
  // The extension is given with its dot: .DBF for the data file, .MDX for its index.
  std::string Table(const PrepareFamily& family, const char* extension) const {
    return data + family.processTable + extension;
  }

  // Date and time equal the marker's ProcessDateTime, 01/04/2025 12:00:00, so a marker without a
  // log file name can still be matched to this row. The tests vary the output file to make that
  // match succeed or fail.
  void AddLogRow(const PrepareFamily& family, const std::string& name, const std::string& file) {
    Append(family.logTable, {{"XLFILENAME", name}, {"XLXMITFILE", file}, {"XLDATE", "20250104"}, {"XLTIME", "12:00:00"}});
  }

  // LOCATION, STATUS, date sent and serial of a claim or attachment.
  std::vector<std::string> Row(const char* table, const char* numberField, long number) {
    // Attachments have their own field names and no serial in the result, so they give three
    // values where a claim gives four.
    const bool attachment = std::string(table) == "BCMEDAT";
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(table);
    t.Open();
    std::vector<std::string> row;
    // The walk does not stop at the first match. A missing record gives an empty list and a
    // duplicated claim eight values, and either fails the comparison with the four expected.
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (t.FieldAsInteger(numberField) == number)
        for (const char* f : attachment ? std::vector<const char*>{"M_LOCATION", "M_STATUS", "M_XMITDT"}
                                        : std::vector<const char*>{"LOCATION", "STATUS", "C_PROCDATE", "C_SERIAL"})
          row.push_back(common::Trim(t.FieldAsStringRaw(f)));
    t.Close();
    return row;
  }
  std::vector<std::string> Claim(const PrepareFamily& family, long n) {
    return Row(family.institutional ? "BCCLAIM" : "BSCLAIM", "CLAIM", n);
  }

  // Serial and file sequence of the kind's submitter, trimmed but otherwise as stored, so serial 1
  // reads "000001". Without a row of the kind's type the list is empty.
  std::vector<std::string> Submitter(const PrepareFamily& family) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("SUBMIT");
    t.Open();
    std::vector<std::string> values;
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (common::Trim(t.FieldAsString("S_TYPE")) == std::string(1, family.submitterType))
        values = {common::Trim(t.FieldAsString("S_SERIAL")), common::Trim(t.FieldAsString("S_FILESEQ"))};
    t.Close();
    return values;
  }

  // Whether the kind's activity log holds the line (written in pieces of about 50 characters).
  bool Logged(const PrepareFamily& family, const std::string& line) {
    // Each piece is looked for from where the one before was found, which keeps them in order
    // while allowing other text between them. A message split differently from the way the log
    // writes it would not be found.
    const std::string log = core::test_support::readFile(install + family.activityLog);
    std::size_t at = 0;
    for (const std::string& piece : core::SplitActivityLogMessage(line)) {
      at = log.find(piece, at);
      if (at == std::string::npos) return false;
    }
    return true;
  }

  // The tables of a new case; the process tables again from the dictionary.
  void Fresh() {
    // Needed between cases because a recovery leaves changed claims, a moved submitter and, when
    // it finishes, no process table at all. Set-aside files in the server folder are not cleared
    // here; the cases remove their own.
    for (const char* t : {"BCCLAIM", "BSCLAIM", "BCMEDAT", "SUBMIT", "XBCLOG", "XBSLOG"}) Empty(t);
    for (const PrepareFamily* f : {&InstitutionalPrepare(), &ProfessionalPrepare()}) {
      // Removing a file that is not there is no error, so this works whether the last case's
      // recovery deleted the table or left it.
      fs::remove(Table(*f, ".DBF"));
      fs::remove(Table(*f, ".MDX"));
      fs::remove(Marker(*f));
    }
    CreateTables({"Institutional Prepare Process", "Professional Prepare Process"});
    fs::remove_all(outgoing);
    fs::create_directories(outgoing);
    core::test_support::writeFile(server + "KESTR32.INI", "[Claim]\r\n");
    // What was shown, asked and released starts again from nothing, so the checks count one
    // recovery. accessResult and the scripted clicks stay as they were; a case that depends on
    // them sets them itself.
    ui.clear();
    host.shown.clear();
    acquired.clear();
    released = 0;
  }

  // True means that the program may go on, false that it has to end. Each request for exclusive
  // access is noted in acquired with its warn flag and answered with accessResult.
  bool Recover(const PrepareFamily& family, bool ask) {
    core::FreeSharedTables();
    PrepareRecoveryServices services{ui, host,
                                     [this](bool warn) {
                                       acquired.push_back(warn);
                                       return accessResult;
                                     },
                                     [this] { ++released; }};
    return RecoverPrepareRun(*c, family, ask, services);
  }

  // ANNE is the UserID in the marker, so the sign-on is that of the run's user, the one person the
  // dialog lets recover or skip.
  void AnswerAsTheRunsUser(Click click) {
    host.clicks = {click};
    host.signOn.users = {"ANNE"};
    // Skipping asks one more question, which has to be answered yes; performing the recovery needs
    // no such answer.
    if (click == Click::ignore) ui.answerNext(platform::ModalResult::yes);
  }

  std::string outgoing;
  // ui belongs to the base fixture, so it is already built when host is set up with it.
  testing::ScriptedRecoveryHost host{ui};
  // 0 grants exclusive access; the refusal cases use negative numbers.
  int accessResult = 0;
  std::vector<bool> acquired;
  int released = 0;
};

// These three follow the order of Row's claim fields: LOCATION, STATUS, C_PROCDATE, C_SERIAL. A
// reset puts the location back to CL and empties the date, but the serial the run wrote stays.
const std::vector<std::string> kReset = {"CL", "CLN", "", "000001"};
// Claims 1 and 2 exactly as InterruptedRun leaves them, for the cases where the recovery must not
// reset them.
const std::vector<std::string> kMarked = {"TR", "CLN", "20250104", "000001"};
const std::vector<std::string> kUntouched = {"TR", "PD", "20241201", ""};

TEST_F(PrepareRecoveryTest, AnUnloggedRunIsReversedAndItsFilesSetAsideNeverToBeSent) {
  struct Case {
    bool institutional, ask;
  };
  for (const Case k : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    const PrepareFamily& family = run::PrepareFamilyOf(k.institutional);
    SCOPED_TRACE(std::string(family.kindWord) + (k.ask ? " asked" : " silent"));
    Fresh();
    InterruptedRun(family);
    // A silent recovery shows no dialog and needs no scripted answer.
    if (k.ask) AnswerAsTheRunsUser(Click::recovery);

    ASSERT_TRUE(Recover(family, k.ask));
    EXPECT_EQ(Claim(family, 1), kReset);
    EXPECT_EQ(Claim(family, 2), kReset);
    EXPECT_EQ(Claim(family, 3), kUntouched) << "not in the run";
    if (family.institutional) {
      EXPECT_EQ(Row("BCMEDAT", "M_MEDNUM", 7), (std::vector<std::string>{"CL", "CLN", ""}));
    }
    const std::string prefix = family.logPrefix, log = data + family.logTable + "/";
    // Set aside means renamed, not deleted: the output and the split file named in the marker get
    // the .UNSENT ending, while the run's archive and detail copies are removed.
    EXPECT_FALSE(Exists(server + Output(family)));
    EXPECT_TRUE(Exists(server + Output(family) + ".UNSENT"));
    EXPECT_TRUE(Exists(outgoing + "P1.837I.UNSENT"));
    EXPECT_TRUE(Exists(outgoing + "OTHER.837I")) << "not the run's";
    for (const std::string& gone : {prefix + "250104.001", "DETAIL/" + prefix + "250104.D01", "DETAIL/" + prefix + "250104.I01"})
      EXPECT_FALSE(Exists(log + gone)) << gone;
    EXPECT_TRUE(Exists(log + prefix + "250103.001")) << "another run's archive";
    // Back from 2 to the marker's SerialNo 1, written with leading zeros as the table holds it;
    // the professional kind's sequence stays empty.
    EXPECT_EQ(Submitter(family), (std::vector<std::string>{"000001", family.institutional ? "1" : ""}));
    for (const std::string& f : {Marker(family), Table(family, ".DBF"), Table(family, ".MDX")}) EXPECT_FALSE(Exists(f)) << f;
    // Exclusive access is asked for once, with the warn flag set, and given back once, whether or
    // not the user was asked.
    EXPECT_EQ(acquired, std::vector<bool>{true});
    EXPECT_EQ(released, 1);

    const std::string kind = family.kindWord;
    for (const std::string& line : {"System detected need for " + kind + " claim prepare recovery",
                                    "Starting " + kind + " claim prepare recovery process", std::string("Run was not logged"),
                                    kind + " claim prepare recovery process completed"})
      EXPECT_TRUE(Logged(family, line)) << line;
    ASSERT_FALSE(ui.calls().empty());
    const std::string closing = ui.calls().back().text;
    // rfind with position 0 can match only at the very start, so this checks how the message
    // begins and leaves the rest free.
    EXPECT_EQ(closing.rfind(k.ask ? "The claim prepare recovery process has completed successfully. All affected claims"
                                  : "The system has determined that a previous claim prepare run terminated abnormally. "
                                    "All affected claims have been restored to their pre-transmit status.",
                            0),
              0u)
        << closing;
    EXPECT_NE(closing.find(Output(family) + ".UNSENT"), std::string::npos) << closing;
    if (k.ask) {
      ASSERT_EQ(host.shown.size(), 1u);
      EXPECT_EQ(host.shown[0].mode, kReversibleRun);
      EXPECT_EQ(host.shown[0].institutional, family.institutional);
      EXPECT_EQ(host.shown[0].userID, "ANNE");
    }
    // Fresh does not clear this file, and the next case may be of the same kind: a leftover would
    // satisfy its check even if the recovery had renamed nothing.
    fs::remove(server + Output(family) + ".UNSENT");
  }
}

// A library killed while it wrote leaves its partial output under a
// temporary name, patient data and all: the recovery removes it, but not the
// file a writer still running holds, nor a file of another name that only
// begins with the output's.
TEST_F(PrepareRecoveryTest, ThePartialOutputOfAKilledRunIsRemoved) {
  for (const bool institutional : {true, false}) {
    const PrepareFamily& family = run::PrepareFamilyOf(institutional);
    SCOPED_TRACE(family.kindWord);
    Fresh();
    InterruptedRun(family);
    // Of a process that no longer runs (no process has so high a number).
    const std::string partial = server + Output(family) + ".99999999.0123456789AB.tmp";
    // The name has the form of a writer's temporary file: the output name, a process number,
    // twelve more characters and .tmp. The file below also begins with the output name but lacks
    // that form, so it has to stay.
    std::ofstream(partial) << "partial rows";
    const std::string own = server + Output(family) + ".hN3f9f";
    std::ofstream(own) << "a file of the site's own";
    std::ofstream(server + Output(family) + ".UNSENT") << "set aside by an earlier recovery";
    // This writer belongs to the test process itself, which is running, so its temporary file must
    // not be taken for a dead run's. It stays open until after the check, as the file has its
    // temporary name only while it is being written.
    prepcore::FlatFileWriter live;
    live.Create(server + Output(family));
    ASSERT_TRUE(Recover(family, false));
    EXPECT_FALSE(Exists(partial));
    EXPECT_TRUE(Exists(own));
    // Counts names of the temporary form. One is left, the live writer's; two would mean that the
    // dead process's file had survived.
    std::size_t held = 0;
    for (const auto& e : fs::directory_iterator(server))
      held += platform::IsTemporaryNameFor(e.path().filename().string(), Output(family)) ? 1 : 0;
    EXPECT_EQ(held, 1u) << "the running writer's file stays";
    EXPECT_TRUE(Exists(server + Output(family) + ".UNSENT"));
    live.Close(true);
    fs::remove(server + Output(family) + ".UNSENT");
    fs::remove(own);
  }
}

// Killed before its output was renamed into place, the run leaves the file
// of an earlier run under the output's name: that one is not set aside.
TEST_F(PrepareRecoveryTest, AnEarlierRunsFileUnderTheOutputNameStays) {
  for (const bool institutional : {true, false}) {
    const PrepareFamily& family = run::PrepareFamilyOf(institutional);
    SCOPED_TRACE(family.kindWord);
    Fresh();
    InterruptedRun(family);  // started 01/04/2025 12:00:00
    // 11:59:58 is two seconds before the marker's start time, so the file is older than the run.
    // tm counts years from 1900 and months from 0, and -1 leaves daylight saving for mktime to
    // work out in local time.
    std::tm written{};
    written.tm_year = 2025 - 1900;
    written.tm_mon = 0;
    written.tm_mday = 4;
    written.tm_hour = 11;
    written.tm_min = 59;
    written.tm_sec = 58;
    written.tm_isdst = -1;
    const std::time_t before = std::mktime(&written);
    const struct timeval times[2] = {{before, 0}, {before, 0}};
    // This has to follow InterruptedRun, which has just written the file with the present time. In
    // the other tests that later time makes the output count as the run's own and be renamed.
    ASSERT_EQ(::utimes((server + Output(family)).c_str(), times), 0);
    ASSERT_TRUE(Recover(family, false));
    EXPECT_TRUE(Exists(server + Output(family)));
    EXPECT_FALSE(Exists(server + Output(family) + ".UNSENT"));
    EXPECT_EQ(Claim(family, 1), kReset);
    EXPECT_TRUE(Exists(outgoing + "P1.837I.UNSENT")) << "the run's split files still go aside";
  }
}

// A row in the transmit log decides the direction: a run that got that far is completed, one that
// did not is reversed. Each case writes a log row and varies only how well it fits the marker.
TEST_F(PrepareRecoveryTest, ALoggedRunIsFinishedAndNothingIsReset) {
  struct Case {
    const char* label;
    std::map<std::string, std::string> marker;
    const char* loggedFile;
    bool committed;
  };
  // The second case logs the name in small letters against BCTRANS.DAT in the marker, so the
  // comparison must ignore case. In the third, date and time agree but the file does not, so the
  // row is another run's and this run is reversed.
  const std::vector<Case> cases = {
      {"by the log file name", {}, "BCTRANS.DAT", true},
      {"older marker: by date, time and output file", {{"TransmitLogFileName", "-"}}, "bctrans.dat", true},
      {"older marker: same date and time, another file", {{"TransmitLogFileName", "-"}}, "OTHER.DAT", false},
  };
  const PrepareFamily& family = InstitutionalPrepare();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Fresh();
    InterruptedRun(family, k.marker);
    AddLogRow(family, "BC250104.001", k.loggedFile);
    ASSERT_TRUE(Recover(family, false));
    EXPECT_EQ(Claim(family, 1), k.committed ? kMarked : kReset);
    EXPECT_EQ(Exists(server + "BCTRANS.DAT"), k.committed);
    // Without the log file name the archive is not known as the run's.
    EXPECT_EQ(Exists(data + "XBCLOG/BC250104.001"), k.committed || !k.marker.empty());
    // An absent key and an empty one both read as an empty string.
    const auto key = [&](const char* name) { return platform::readProfileString(server + "KESTR32.INI", "Claim", name, ""); };
    if (k.committed) {
      EXPECT_EQ(key("LastUB92PrepareLOB"), "COM");
      EXPECT_EQ(key("LastUB92PreparePayerID"), "12345");
      // The date is kept as a whole day number: January 4, 2025 is 45661.
      EXPECT_EQ(key("LastUB92PrepareDate"), std::to_string(static_cast<int>(platform::delphi::EncodeDate(2025, 1, 4))));
      EXPECT_EQ(Submitter(family), (std::vector<std::string>{"000002", "2"})) << "the run's own serial stays";
      EXPECT_TRUE(Logged(family, "Run was logged as BC250104.001"));
      EXPECT_NE(ui.calls().back().text.find("logged as BC250104.001"), std::string::npos);
    } else {
      EXPECT_EQ(key("LastUB92PrepareLOB"), "");
    }
    EXPECT_FALSE(Exists(Marker(family)));
    // A finished run leaves the output under its own name, a reversed one under .UNSENT. Removing
    // both clears either outcome for the next case.
    fs::remove(server + "BCTRANS.DAT.UNSENT");
    fs::remove(server + "BCTRANS.DAT");
  }
}

TEST_F(PrepareRecoveryTest, TheSubmitterIsPutBackOnlyWhileItHoldsTheRunsValues) {
  struct Case {
    const char* serial;
    const char* sequence;
    std::vector<std::string> after;
  };
  const PrepareFamily& family = InstitutionalPrepare();
  // The marker says 1/1 before the run and 2/2 after it. 2/2 is put back to 1/1; 1/1 was not moved
  // on and stays; 5/5 has been moved by something later and must not go back. In 2/7 the serial
  // alone fits, and then neither value is touched.
  for (const Case& k : {Case{"000002", "2", {"000001", "1"}}, Case{"000001", "1", {"000001", "1"}},
                        Case{"000005", "5", {"000005", "5"}}, Case{"000002", "7", {"000002", "7"}}}) {
    SCOPED_TRACE(std::string(k.serial) + "/" + k.sequence);
    Fresh();
    InterruptedRun(family);
    {
      dbaccess::TCBTable t;
      t.DataBaseName = core::kMainDataBaseName;
      t.SetFileAlias("SUBMIT");
      t.Open();
      // The first row is the right one, because Fresh emptied the table and InterruptedRun added a
      // single submitter.
      t.GoTop();
      // The record is locked for the change and released before the recovery starts, which may
      // need to lock it too.
      ASSERT_TRUE(t.RecordLock());
      t.ReplaceString("S_SERIAL", k.serial);
      t.ReplaceString("S_FILESEQ", k.sequence);
      t.Unlock();
      t.Close();
    }
    ASSERT_TRUE(Recover(family, false));
    EXPECT_EQ(Submitter(family), k.after);
    fs::remove(server + "BCTRANS.DAT.UNSENT");
  }
}

// The process table says which claims the run took and what to put back. Without its data file or
// its index nothing can be reversed, so the user can only acknowledge the run or cancel, and
// claims and output stay as they are.
TEST_F(PrepareRecoveryTest, WithoutAUsableProcessTableTheRunIsOnlyAcknowledged) {
  struct Case {
    const char* label;
    bool keepDataFile;
    bool ask;
    Click click;
    bool goesOn, markerStays;
  };
  // In the silent cases the click is not used, since no dialog is shown. Cancelling keeps the
  // marker, so the next start finds the run again.
  const std::vector<Case> cases = {
      {"no table, acknowledged", false, true, Click::ignore, true, false},
      {"data file without index, acknowledged", true, true, Click::ignore, true, false},
      {"no table, cancelled", false, true, Click::cancel, false, true},
      {"data file without index, cancelled", true, true, Click::cancel, false, true},
      {"no table, silent", false, false, Click::cancel, true, false},
      {"data file without index, silent", true, false, Click::cancel, true, false},
  };
  const PrepareFamily& family = InstitutionalPrepare();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Fresh();
    InterruptedRun(family);
    // Shared tables are let go before the files under them are removed.
    core::FreeSharedTables();
    fs::remove(Table(family, ".MDX"));
    if (!k.keepDataFile) fs::remove(Table(family, ".DBF"));
    host.clicks = {k.click};
    EXPECT_EQ(Recover(family, k.ask), k.goesOn);
    EXPECT_EQ(Exists(Marker(family)), k.markerStays);
    EXPECT_EQ(Exists(Table(family, ".DBF")), k.keepDataFile) << "the marker alone goes";
    EXPECT_EQ(Claim(family, 1), kMarked);
    EXPECT_TRUE(Exists(server + "BCTRANS.DAT"));
    // No claim is going to change, so exclusive access is not even asked for.
    EXPECT_TRUE(acquired.empty());
    if (k.ask) {
      ASSERT_EQ(host.shown.size(), 1u);
      EXPECT_EQ(host.shown[0].mode, kUnconfirmedRun);
    } else {
      EXPECT_TRUE(ui.calls().empty()) << "deleted without a word";
    }
    fs::remove(Marker(family));
  }
}

TEST_F(PrepareRecoveryTest, CancelOrRefusedAccessChangesNothingAndEndsTheProgram) {
  struct Case {
    const char* label;
    int access;
    bool ask;
    // Null for the cancelled case; the checks below also use it to tell a cancel from a refusal.
    const char* logLine;
  };
  const PrepareFamily& family = ProfessionalPrepare();
  for (const Case& k : {Case{"cancelled", 0, true, nullptr},
                        Case{"access refused", -4, true, "Professional claim prepare recovery cancelled [system access denied]"},
                        Case{"access refused, silent", -5, false, "Professional claim prepare recovery cancelled [system access denied]"}}) {
    SCOPED_TRACE(k.label);
    Fresh();
    InterruptedRun(family);
    accessResult = k.access;
    host.clicks = {Click::cancel};
    EXPECT_FALSE(Recover(family, k.ask));
    EXPECT_EQ(Claim(family, 1), kMarked);
    // The serial stays at the run's 2; the professional kind has no sequence to check.
    EXPECT_EQ(Submitter(family), (std::vector<std::string>{"000002", ""}));
    for (const std::string& f : {Marker(family), Table(family, ".DBF"), Table(family, ".MDX"), server + "BSTRANS.DAT"})
      EXPECT_TRUE(Exists(f)) << f;
    // Access is sought before the dialog: when refused, no dialog appears and there is nothing to
    // release, but an error message is shown even in silent mode.
    if (k.logLine) {
      EXPECT_TRUE(host.shown.empty());
      EXPECT_EQ(released, 0);
      ASSERT_EQ(ui.calls().size(), 1u);
      EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
      EXPECT_EQ(ui.calls()[0].text.rfind("The system has determined that a previous claim prepare run terminated "
                                         "abnormally. The recovery process requires exclusive system access.",
                                         0),
                0u);
      EXPECT_TRUE(Logged(family, k.logLine));
    } else {
      // A cancel comes after access was granted, so it has to be given back.
      EXPECT_EQ(released, 1);
    }
    // Fresh leaves this value alone, so it is put back to granting access here.
    accessResult = 0;
    core::FreeSharedTables();
  }
}

// After a skip the claims stay marked and the output keeps its name, so it can still be sent.
// Marker and process table go, and the next start has no run to recover.
TEST_F(PrepareRecoveryTest, SkipLeavesTheClaimsAsTheRunLeftThemAndRemovesTheRun) {
  const PrepareFamily& family = InstitutionalPrepare();
  InterruptedRun(family);
  AnswerAsTheRunsUser(Click::ignore);
  ASSERT_TRUE(Recover(family, true));
  EXPECT_EQ(Claim(family, 1), kMarked);
  EXPECT_TRUE(Exists(server + "BCTRANS.DAT"));
  for (const std::string& f : {Marker(family), Table(family, ".DBF"), Table(family, ".MDX")}) EXPECT_FALSE(Exists(f)) << f;
  EXPECT_TRUE(Logged(family, "Institutional claim prepare recovery skipped at user's request"));
}

TEST_F(PrepareRecoveryTest, ARecordLockedElsewhereStopsTheResetKeepingWhatWasDoneAndTheMarker) {
  const PrepareFamily& family = InstitutionalPrepare();
  InterruptedRun(family);
  // A second, separate opening of the claims table plays the other workstation. It holds claim 2,
  // so claim 1, which comes first in the process table, is reset before the recovery meets the
  // lock.
  dbaccess::TCBTable elsewhere;
  elsewhere.DataBaseName = core::kMainDataBaseName;
  elsewhere.SetFileAlias("BCCLAIM");
  elsewhere.Open();
  // The tag selects the index by claim number that Seek looks in.
  elsewhere.SetTag("C_CLAIM");
  ASSERT_TRUE(elsewhere.Seek("2"));
  ASSERT_TRUE(elsewhere.RecordLock());

  EXPECT_FALSE(Recover(family, false));
  EXPECT_EQ(Claim(family, 1), kReset) << "reset before the lock stays reset";
  EXPECT_EQ(Claim(family, 2), kMarked);
  // Marker and process table have to stay after a failure: with them a later start can take up the
  // reversal again, and the output is not set aside yet.
  for (const std::string& f : {Marker(family), Table(family, ".DBF"), Table(family, ".MDX"), server + "BCTRANS.DAT"})
    EXPECT_TRUE(Exists(f)) << f;
  ASSERT_FALSE(ui.calls().empty());
  EXPECT_EQ(ui.calls().back().text,
            "An unexpected exception has occurrred during the claim prepare recover process. This indicates possible "
            "database consistency problems. " +
                core::ComposeSupportContactText(c->settings));
  EXPECT_TRUE(Logged(family, "ERROR: Exception during Institutional claim prepare recovery"));
  // Access is released on the failure path too; otherwise other users would stay shut out.
  EXPECT_EQ(released, 1);

  // The walk's locks went with it: claim 1 can be locked again.
  elsewhere.Unlock();
  ASSERT_TRUE(elsewhere.Seek("1"));
  EXPECT_TRUE(elsewhere.RecordLock());
  elsewhere.Close();
}

// The marker is outside input: another user of the data folder may write one
// naming files that are not its run's, or plant something at a name it
// gives. Such a marker is set aside once, with a message; nothing it names
// is renamed, no claim is reset, nothing outside changes.
TEST_F(PrepareRecoveryTest, AMarkerNamingWhatItsRunCannotHaveMadeIsSetAsideAndNothingTouched) {
  using platform::testing::Plant;
  const PrepareFamily& family = InstitutionalPrepare();
  const platform::testing::Outside outside(server + "../outside");
  // The same outside file reached by a relative name, beside the case that gives its whole name,
  // so both ways of leaving the server folder are tried.
  const std::string outsideRelative = "../outside/OUTSIDE.DAT";
  struct Case {
    std::string name;
    std::map<std::string, std::string> marker;
    std::optional<Plant> plantAtOutput;
  };
  // Each case changes one aspect of an otherwise good marker, or what lies at the output's name.
  // With the data folder as split folder, the count and the file name are taken out and a pending
  // split with no files present is claimed instead, so the folder alone is wrong.
  const std::vector<Case> cases = {
      {"an output file outside, by a name leading out", {{"OutputFileName", outsideRelative}}, {}},
      {"an output file outside, by its whole name", {{"OutputFileName", outside.file()}}, {}},
      {"a table of the server folder as the output", {{"OutputFileName", "BCCLAIM.DBF"}}, {}},
      {"a link out at the output's name", {}, Plant::linkOut},
      {"a link to a FIFO at the output's name", {}, Plant::linkToFifo},
      {"the data folder as the split folder",
       {{"SplitFolder", data}, {"SplitPending", "1"}, {"SplitPresentCount", "0"}, {"SplitFileCount", "-"}, {"SplitFile1", "-"}},
       {}},
      {"a folder outside as the split folder", {{"SplitFolder", outside.folder()}, {"SplitFile1", "OUTSIDE.DAT"}}, {}},
      {"a split file leading out", {{"SplitFile1", "../../outside/OUTSIDE.DAT"}}, {}},
      {"a table as a split file", {{"SplitFile1", "BCCLAIM.DBF"}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    // Fresh removes the marker but not its set-aside copy; one left over would pass the check
    // below for this case.
    fs::remove(Marker(family) + ".DAMAGED");
    InterruptedRun(family, k.marker);
    // Files for the bad names to point at: a rename or overwrite of either would show in the
    // contents compared afterwards.
    core::test_support::writeFile(server + "BCCLAIM.DBF", "a table in the server folder");
    core::test_support::writeFile(outgoing + "BCCLAIM.DBF", "a table in the split folder");
    // Comes after InterruptedRun, which has written an ordinary file at this name.
    if (k.plantAtOutput) platform::testing::PlantAt(server + Output(family), *k.plantAtOutput, outside);
    // The data folder's files but the marker, which goes aside.
    const auto dataFiles = [&] {
      std::set<std::string> names = FileNames(data);
      names.erase(family.recoveryMarker);
      names.erase(std::string(family.recoveryMarker) + ".DAMAGED");
      return names;
    };
    const std::set<std::string> dataBefore = dataFiles();

    // The program may go on: a marker that cannot be believed does not block the start.
    ASSERT_TRUE(Recover(family, false));
    EXPECT_FALSE(Exists(Marker(family)));
    EXPECT_TRUE(Exists(Marker(family) + ".DAMAGED"));
    EXPECT_TRUE(outside.Unchanged());
    EXPECT_EQ(Claim(family, 1), kMarked) << "no claim reset";
    EXPECT_EQ(dataFiles(), dataBefore) << "nothing of the data folder renamed";
    EXPECT_EQ(core::test_support::readFile(server + "BCCLAIM.DBF"), "a table in the server folder");
    EXPECT_EQ(core::test_support::readFile(outgoing + "BCCLAIM.DBF"), "a table in the split folder");
    EXPECT_TRUE(Exists(outgoing + "P1.837I"));
    // Looks at the entry itself without following it, so a planted link counts as still there
    // whatever it points to.
    EXPECT_TRUE(fs::exists(fs::symlink_status(server + Output(family))));
    EXPECT_FALSE(Exists(server + Output(family) + ".UNSENT"));
    EXPECT_TRUE(Logged(family, "ERROR: The Institutional claim prepare recovery file is damaged"));
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_NE(ui.calls()[0].text.find("no claim was reset and no file renamed"), std::string::npos)
        << ui.calls()[0].text;
    // Once: the next start finds no marker.
    ui.clear();
    // A second start over the same folders has to be silent, which shows that the set-aside marker
    // is not picked up again.
    ASSERT_TRUE(Recover(family, false));
    EXPECT_TRUE(ui.calls().empty());
    fs::remove(server + "BCCLAIM.DBF");
    fs::remove(outgoing + "BCCLAIM.DBF");
    fs::remove(server + Output(family));  // a plant must not take the next case's writes
  }
}

// The LOB and provider are left empty and appear as << All >>, while the payer that is set appears
// as it is. Format A reads as ANSI-837 and E as NSF.
TEST(PrepareRecoveryDetails, TheDetailsTextNamesTheRun) {
  InterruptedRunMarker m;
  m.PrepareType = "UB92";
  m.ProcessDateTime = "01/04/2025 12:00:00";
  m.OutputFileName = "ANSI837.DAT";
  m.OutputFormat = "A";
  m.PreparePayer = "12345";
  m.TestSubmission = true;
  EXPECT_EQ(PrepareRecoveryDetailsText(m),
            "Prepare Run Details:\r\n"
            "  Claim Type: UB92    Date/Time: 01/04/2025 12:00:00\r\n"
            "  EMC File: ANSI837.DAT    Format: ANSI-837\r\n"
            "  LOB: << All >>   Payer: 12345   Provider: << All >>\r\n"
            "  Mode: Test     Include Errors: No");
  m.OutputFormat = "E";
  m.TestSubmission = false;
  m.TransmitWithErrors = true;
  const std::string text = PrepareRecoveryDetailsText(m);
  EXPECT_NE(text.find("Format: NSF\r\n"), std::string::npos);
  // Takes the last line alone: rfind gives the last line break, and 2 steps over its carriage
  // return and line feed.
  EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), "  Mode: Production     Include Errors: Yes");
}

}  // namespace
}  // namespace prepare
