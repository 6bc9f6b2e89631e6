/*
 * Runs whole HETS transfers against a loopback server and checks what reached the server, the
 * response file, the log, the status line and the message boxes. The fixture builds a private
 * directory tree with copies of the request library, the launcher and the client program, and
 * fills the settings and services that the transfer works with. Most services call the real
 * functions and note the call first, while the pause is only noted. A test adjusts the settings,
 * scripts the launcher, the prompt and the server, and then calls run, which builds a new
 * transfer, fills its request and starts it.
 */
#include "eligibility/hets/exchange/hets_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/wait_until.h"
#include "outside/hetsserver/loopback_hets_server.h"
#include "platform/interaction/recording_interaction.h"

namespace eligibility::hets {
namespace {

namespace fs = std::filesystem;
using outside::hets::HETSAnswer;
using outside::hets::LoopbackHETSScript;
using outside::hets::LoopbackHETSServer;

// The tests search logs, boxes, statuses and arguments for this exact text, so it must not occur
// in any of them by chance.
const char* kSecret = "Pa55-w0rd!";
const char* kNoConnection =
    "Unable to establish the VPN connection to the Medicare HETS server. The request has not been transmitted.";
const char* kPrepareFailed =
    "The Medicare HETS request prepare operation has failed. The request has not been transmitted.";

// A missing file reads as an empty string, which is why an empty record can stand for a program
// that was never started.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Serves both as the transfer's clock and as the tests' stopwatch, so limits and measured times
// share one scale.
std::int64_t steady() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A port nobody listens on: bound once, then let go.
int refusedPort() {
  // The address keeps port 0, so bind lets the system pick a free port and getsockname reads back
  // which one. Since the socket never listens, a later connect to that port is refused at once.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class RecordingView : public HETSExchangeView {
 public:
  void Status(std::string_view text) override {
    statuses.emplace_back(text);
    // Called after the text is recorded and before the transfer goes on, so a test can interfere
    // at an exact step, such as deleting the request file just as the upload is announced.
    if (onStatus) onStatus(statuses.back());
  }
  void SetCancelEnabled(bool enabled) override { cancelEnabled.push_back(enabled); }
  void ProcessMessages() override { ++pumped; }
  bool AskCredentials(std::string& user, std::string& password) override {
    ++prompts;
    // A cancelled prompt leaves user and password as they were.
    if (!answerPrompt) return false;
    user = typedUser;
    password = typedPassword;
    return true;
  }

  std::vector<std::string> statuses;
  std::vector<bool> cancelEnabled;
  std::function<void(const std::string&)> onStatus;
  int pumped = 0, prompts = 0;
  bool answerPrompt = false;
  std::string typedUser, typedPassword;
};

class HETSExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it has to be a writable copy and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kestr-hets-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The trailing slash is needed because every path below is made by plain concatenation.
    root_ = std::string(pattern) + "/";
    for (const char* d : {"data", "server", "install/private", "program"}) fs::create_directories(root_ + d);
    // Each test works on its own copies, so it can delete the library or take the launcher's
    // execute permission away without touching the built files.
    fs::copy_file(KESTR_RWTBXELG, root_ + "program/RWTBXELG.so");
    fs::copy_file(KESTR_VPNKORBX, root_ + "server/vpnkorbx");
    fs::copy_file(KESTR_VPNUI, root_ + "program/vpnui");
    ::setenv("KESTR_VPNKORBX_CONTROL", control().c_str(), 1);
    ::setenv("KESTR_VPNUI_RECORD", (root_ + "vpnui.record").c_str(), 1);

    settings.DataDir = root_ + "data/";
    settings.ProgramDir = root_ + "program/";
    settings.ServerDir = root_ + "server/";
    settings.InstallDir = root_ + "install/";
    settings.UserID = "TESTER";
    settings.ProductVersion = "1.0.0";
    settings.VPNHost = "vpn.hets.test";
    settings.VPNUsername = "jdoe";
    settings.VPNPassword = kSecret;
    settings.TCPAddress = "127.0.0.1";
    settings.CiscoVPNClientPath = root_ + "program/vpnui";
    settings.SupportSentence = "Call us.";
    settings.MaxWaitResponseMs = 5000;

    info.SubmitterID = "KESTR032";
    info.ProviderNPI = "1234567893";
    info.ProviderType = "1P";
    info.SubscriberLastName = "DOE";
    info.SubscriberFirstName = "JANE";
    info.SubscriberGender = "F";
    info.SubscriberBirthDate = 25000;
    info.SubscriberID = "1EG4TE5MK73";

    // The hook runs before the real library call, which lets a test cancel while the transfer is
    // inside this step.
    services.CallLibrary = [this](TMedicareHETSPrepareRequest& r) {
      if (duringLibrary) duringLibrary();
      return CallPrepareMedicareHETSEligibilityRequest(r);
    };
    // Only the arguments are noted here. What the launcher received as input is read from the
    // record file it writes itself.
    services.RunLauncher = [this](const std::string& program, const std::vector<std::string>& args,
                                  const std::string& input, int timeoutMs) {
      launcherArguments.push_back(args);
      return RunHETSLauncher(program, args, input, timeoutMs, root_ + "program/");
    };
    services.OpenProgram = [this](const std::string& path) { OpenHETSClientProgram(path, root_ + "program/"); };
    services.NewConnection = [](HETSWaits w) { return NewTcpHETSConnection(std::move(w)); };
    services.NowMs = steady;
    // Notes the pause without sleeping, so the 5000 ms between two launch attempts can be checked
    // and costs no time.
    services.Sleep = [this](int ms) { sleeps.push_back(ms); };
    services.Log = [this](std::string_view line) { logs.emplace_back(line); };
    services.StoreCredentials = [this](const std::string& u, const std::string& p) {
      stored.push_back(u + "/" + p);
    };
  }
  void TearDown() override {
    ::unsetenv("KESTR_VPNKORBX_CONTROL");
    ::unsetenv("KESTR_VPNUI_RECORD");
    // An opened client program may still be writing its note.
    std::error_code ec;
    // Tries for about a second, 100 times 10 ms, because a file written during the removal can
    // make it fail; the error code overload keeps such a failure from throwing.
    for (int i = 0; i < 100 && (fs::remove_all(root_, ec), fs::exists(root_)); ++i) ::usleep(10000);
  }

  std::string control() const { return root_ + "vpnkorbx.ctl"; }
  std::string launcherRecord() const { return readFile(control() + ".record"); }
  // Counts the launches in the record since it was last deleted; a test that wants the figure for
  // one case removes the record first.
  int launcherRuns() const {
    const std::string r = launcherRecord();
    int n = 0;
    for (std::size_t at = r.find("run "); at != std::string::npos; at = r.find("run ", at + 1)) ++n;
    return n;
  }
  std::string vpnuiRecord() const { return readFile(root_ + "vpnui.record"); }
  // Scripts the launcher's exit codes in order, the last one repeating: "7 0" fails once and then
  // works, while "7" fails both times. The temporary stream closes at the end of the statement, so
  // the file is complete before a launch.
  void launcherExits(const std::string& codes) { std::ofstream(control()) << codes; }
  std::string requestFile() const { return root_ + "server/HETS270.DAT"; }
  std::string responseFile() const { return root_ + "install/private/HETS271.DAT"; }
  bool logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }

  // The request is part of the transfer, so the transfer must exist before it can be filled, and
  // both parts must be filled before KickOff. It is kept in a member so that a hook can reach it
  // during the run.
  bool run(int port) {
    settings.TCPPort = port;
    transfer = std::make_unique<HETSTransfer>(settings, services, view);
    CopyHETSRequestPart(info, transfer->Request());
    FillHETSRequestHead(settings, transfer->Request());
    return transfer->KickOff();
  }

  std::string root_;
  HETSExchangeSettings settings;
  HETSExchangeServices services;
  TMedicareHETSRequestInfo info;
  RecordingView view;
  platform::RecordingInteraction ui;
  // Declared after ui, and so destroyed before the object it refers to.
  platform::ScopedInteraction scope{ui};
  std::unique_ptr<HETSTransfer> transfer;
  std::function<void()> duringLibrary;
  std::vector<std::vector<std::string>> launcherArguments;
  std::vector<int> sleeps;
  std::vector<std::string> logs, stored;
};

// A rejection or a plain error text is as much a completed transfer as a real answer: run returns
// true for each kind, and the file holds the server's bytes unchanged, framing included.
TEST_F(HETSExchange, SendsTheRequestAsWrittenAndKeepsEveryAnswerKindWhole) {
  const std::pair<HETSAnswer, std::string> answers[] = {
      {HETSAnswer::Reply271, LoopbackHETSServer::Sample271()},
      {HETSAnswer::Wrapped271, "\x01" "HETS\x02" + LoopbackHETSServer::Sample271() + "\x03"},
      {HETSAnswer::Reply999, LoopbackHETSServer::Sample999()},
      {HETSAnswer::ReplyTA1, LoopbackHETSServer::SampleTA1()},
      {HETSAnswer::ErrorText, LoopbackHETSServer::ErrorText()},
  };
  for (const auto& [answer, bytes] : answers) {
    // Leaves only the last run's lines for the exact comparison after the loop.
    logs.clear();
    LoopbackHETSServer server({.answer = answer});
    ASSERT_TRUE(run(server.port())) << ::testing::PrintToString(ui.texts());
    // The server's findings are read only after Join, when its side of the exchange has ended.
    server.Join();
    ASSERT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(server.Received()[0], readFile(requestFile()));
    EXPECT_TRUE(LoopbackHETSServer::IsCompleteInterchange(server.Received()[0]));
    EXPECT_EQ(readFile(responseFile()), bytes);
  }
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_EQ(logs, (std::vector<std::string>{"", "Starting Medicare HETS request prepare operation", "  Status: PRODUCTION",
                                            "Calling Medicare HETS request library routine ...",
                                            "The Medicare HETS request prepare operation has completed successfully.",
                                            "Executing Cisco VPN launch program",
                                            "Uploading the Medicare HETS request file.",
                                            "Downloading the Medicare HETS response file.",
                                            "The Medicare HETS transaction has completed successfully."}));
  EXPECT_EQ(view.statuses.back(), "Medicare HETS transaction completed successfully");
  EXPECT_EQ(view.cancelEnabled.front(), true);
  EXPECT_EQ(view.cancelEnabled.back(), false);
  // The client program is not opened when the connection succeeds.
  EXPECT_TRUE(vpnuiRecord().empty());
}

TEST_F(HETSExchange, NoTriesGiveTheNoConnectionMessage) {
  settings.MaxWaitCount = 0;
  // Where no client is expected, the server gets a short deadline, so that Join need not wait long
  // for one.
  LoopbackHETSServer server({.deadlineMs = 300});
  EXPECT_FALSE(run(server.port()));
  server.Join();
  EXPECT_EQ(server.Accepted(), 0);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kNoConnection});
  EXPECT_TRUE(logged(kNoConnection));
  EXPECT_TRUE(vpnuiRecord().empty());
}

TEST_F(HETSExchange, ARefusedPortUsesEveryTryAndOpensTheClientOnce) {
  settings.MaxWaitCount = 6;
  settings.UseVPNLaunchProgram = false;
  EXPECT_FALSE(run(refusedPort()));
  std::vector<std::string> dots;
  for (const std::string& s : view.statuses)
    if (s.rfind("Waiting for active VPN connection", 0) == 0) dots.push_back(s.substr(33));
  // The bare text comes first, then six more for MaxWaitCount = 6. The dots follow the count
  // modulo 5, so the fifth shows none and the sixth shows one again.
  EXPECT_EQ(dots, (std::vector<std::string>{"", " .", " ..", " ...", " ....", " ", " ."}));
  EXPECT_EQ(view.statuses.back(), "");
  EXPECT_GE(view.pumped, 6);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kNoConnection});
  // The opener does not wait; the stand-in writes its note soon after.
  platform::testing::WaitUntil([&] { return vpnuiRecord().find('\n') != std::string::npos; });
  // A single line in the record proves a single opening, although six tries failed.
  EXPECT_EQ(vpnuiRecord(), "opened 0\n");
}

TEST_F(HETSExchange, NoLauncherOrLaunchSwitchedOffMeansNoPromptAndNoLaunch) {
  settings.VPNPassword.clear();  // would ask, were there a launch
  // The order matters, because deleting the launcher cannot be undone: first the switch is off
  // with the launcher in place, then the switch is on with the launcher gone.
  for (const bool switchedOff : {true, false}) {
    settings.UseVPNLaunchProgram = !switchedOff;
    if (!switchedOff) fs::remove(root_ + "server/vpnkorbx");
    LoopbackHETSServer server({});
    EXPECT_TRUE(run(server.port()));
    EXPECT_EQ(view.prompts, 0);
    EXPECT_TRUE(launcherArguments.empty());
    EXPECT_EQ(std::count(view.statuses.begin(), view.statuses.end(), "Establishing active VPN connection"), 0);
  }
}

// Exit code 0 means the VPN is up and 1 ends the launch at once. Any other code is logged and
// leads to one second attempt, including 97 for a launcher that ran out of time and 98 for one
// that could not be started.
TEST_F(HETSExchange, OnlyExitOneStopsTheLaunchWithoutARetry) {
  struct Case {
    std::string codes;
    int runs;
    std::vector<std::string> lines;  // after "Executing Cisco VPN launch program"
    bool executable = true;
  };
  const Case cases[] = {
      {"0", 1, {}},
      {"1", 1, {}},
      {"7", 2,
       {"First attempt unsuccessful (Exit Code = 7)", "Executing Cisco VPN launch program (second attempt)",
        "Second attempt unsuccessful (Exit Code = 7)"}},
      {"7 0", 2, {"First attempt unsuccessful (Exit Code = 7)", "Executing Cisco VPN launch program (second attempt)"}},
      {"hang", 2,
       {"First attempt unsuccessful (Exit Code = 97)", "Executing Cisco VPN launch program (second attempt)",
        "Second attempt unsuccessful (Exit Code = 97)"}},
      {"0", 0,
       {"First attempt unsuccessful (Exit Code = 98)", "Executing Cisco VPN launch program (second attempt)",
        "Second attempt unsuccessful (Exit Code = 98)"},
       false},
  };
  for (const Case& c : cases) {
    // Only the launcher that hangs meets a short limit; a slow machine gets time for the others.
    settings.MaxWaitLaunchMs = c.codes == "hang" ? 300 : 20000;
    // Without this, launcherRuns would add up the launches of the earlier cases.
    fs::remove(control() + ".record");
    ::chmod((root_ + "server/vpnkorbx").c_str(), c.executable ? 0755 : 0644);
    launcherExits(c.codes);
    logs.clear();
    sleeps.clear();
    ui.clear();
    ui.answerNext(platform::ModalResult::yes);  // protected another way, for the launches that fail
    LoopbackHETSServer server({});
    EXPECT_TRUE(run(server.port())) << c.codes;
    EXPECT_EQ(launcherRuns(), c.runs) << c.codes;
    // Exit code 1 logs no failure line, yet it does not count as connected, so the question about
    // sending without the VPN appears there too.
    const bool up = c.executable && (c.codes == "0" || c.codes == "7 0");
    EXPECT_EQ(ui.texts(), up ? std::vector<std::string>{} : std::vector<std::string>{kSendWithoutVPNQuestion})
        << c.codes;
    // Whole lines are compared, so this finds the first attempt and not the line that ends in
    // "(second attempt)".
    const auto at = std::find(logs.begin(), logs.end(), "Executing Cisco VPN launch program");
    ASSERT_NE(at, logs.end());
    const std::vector<std::string> after(at + 1, std::find(at, logs.end(), "Uploading the Medicare HETS request file."));
    EXPECT_EQ(after, c.lines) << c.codes;
    // The one pause lies between the two attempts, so a launch that needs no second one has none.
    EXPECT_EQ(sleeps, c.lines.empty() ? std::vector<int>{} : std::vector<int>{5000}) << c.codes;
  }
}

// After a launch that failed or never took place, only an explicit yes lets the request out. No,
// or a box nobody answers, ends the run before the first connect.
TEST_F(HETSExchange, AFailedLaunchSendsNothingUnlessTheUserConfirms) {
  struct Case {
    const char* codes;
    bool answerPrompt;  // a cancelled prompt leaves the credentials missing: no launch at all
    bool confirmAsked;
    platform::ModalResult answer;
    bool sent;
  };
  const Case cases[] = {
      {"7", true, true, platform::ModalResult::no, false},
      {"1", true, true, platform::ModalResult::none, false},  // unattended: the default button, No
      {"7", false, true, platform::ModalResult::no, false},
      {"7", true, true, platform::ModalResult::yes, true},
      {"0", true, false, platform::ModalResult::none, true},
  };
  // The password stays set: one missing value is enough to bring up the prompt.
  settings.VPNUsername.clear();
  view.typedUser = "jdoe";
  view.typedPassword = kSecret;
  for (const Case& c : cases) {
    launcherExits(c.codes);
    view.answerPrompt = c.answerPrompt;
    ui.clear();
    // With nothing queued the box falls back to its default button, which stands for an unattended
    // run.
    if (c.answer != platform::ModalResult::none) ui.answerNext(c.answer);
    logs.clear();
    LoopbackHETSServer server({.deadlineMs = 1000});
    EXPECT_EQ(run(server.port()), c.sent) << c.codes;
    server.Join();
    EXPECT_EQ(server.Accepted(), c.sent ? 1 : 0) << c.codes;
    EXPECT_EQ(ui.texts(), c.confirmAsked ? std::vector<std::string>{kSendWithoutVPNQuestion}
                                         : std::vector<std::string>{})
        << c.codes;
    EXPECT_EQ(logged(kNotSentWithoutVPN), !c.sent) << c.codes;
    if (!c.sent) {
      // Not even a connect try: the client program stays closed too.
      EXPECT_EQ(std::count(view.statuses.begin(), view.statuses.end(), "Waiting for active VPN connection"), 0);
      EXPECT_TRUE(vpnuiRecord().empty());
    }
    // The check above counts over the whole list, so statuses of a run that did send must not
    // carry over to the next case.
    view.statuses.clear();
  }
}

TEST_F(HETSExchange, TypedCredentialsAreKeptOnlyAfterALaunchThatWorked) {
  settings.VPNUsername.clear();
  settings.VPNPassword.clear();
  view.answerPrompt = true;
  // The blanks around both values must be gone in the log line, in the stored pair and in what the
  // launcher receives.
  view.typedUser = "  jdoe ";
  view.typedPassword = std::string(" ") + kSecret + "  ";
  // The failing launch comes first because stored is never cleared: it must still be empty after
  // exit code 7 and hold one entry after 0.
  for (const char* codes : {"7", "0"}) {
    fs::remove(control() + ".record");
    launcherExits(codes);
    // Converting to std::string compares the text; two char pointers would be compared as
    // addresses.
    if (codes == std::string("7")) ui.answerNext(platform::ModalResult::yes);  // sent without the VPN
    LoopbackHETSServer server({});
    EXPECT_TRUE(run(server.port()));
    EXPECT_TRUE(logged("User entered Cisco VPN credentials (Username = 'jdoe')"));
    EXPECT_EQ(stored.size(), codes == std::string("0") ? 1u : 0u) << codes;
  }
  EXPECT_EQ(stored, std::vector<std::string>{std::string("jdoe/") + kSecret});
  EXPECT_EQ(view.prompts, 2);
  // The launcher had host and user as arguments and the password on its input.
  EXPECT_EQ(launcherRecord(), std::string("run 1\narg vpn.hets.test\narg jdoe\ninput ") + kSecret + "\n");
  struct stat st;
  ASSERT_EQ(::stat((control() + ".record").c_str(), &st), 0);
  // The record contains the password, so only its owner may read it. The mask removes the file
  // type bits from the mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const auto& args : launcherArguments)
    for (const std::string& a : args) EXPECT_EQ(a.find(kSecret), std::string::npos);

  // A prompt cancelled with a value missing runs no launcher.
  view.answerPrompt = false;
  // Drops the arguments of the two launches above, so that an empty list proves the cancelled
  // prompt started nothing.
  launcherArguments.clear();
  ui.answerNext(platform::ModalResult::yes);
  LoopbackHETSServer server({});
  EXPECT_TRUE(run(server.port()));
  EXPECT_TRUE(launcherArguments.empty());
}

TEST_F(HETSExchange, ThePasswordReachesNoLogLineNoBoxAndNoArgument) {
  settings.VPNUsername.clear();
  view.answerPrompt = true;
  view.typedUser = "jdoe";
  view.typedPassword = kSecret;
  settings.MaxWaitCount = 2;
  launcherExits("5");
  EXPECT_FALSE(run(refusedPort()));  // every message of a failed run too
  // The loops below would pass without checking anything if there were no log lines or boxes.
  ASSERT_FALSE(logs.empty());
  ASSERT_FALSE(ui.texts().empty());
  for (const std::string& line : logs) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
  for (const std::string& text : ui.texts()) EXPECT_EQ(text.find(kSecret), std::string::npos) << text;
  for (const std::string& text : view.statuses) EXPECT_EQ(text.find(kSecret), std::string::npos) << text;
  const std::string record = launcherRecord();
  EXPECT_EQ(record.find(std::string("arg ") + kSecret), std::string::npos);
  // Shows that the password really was in use during this run, which gives the searches that must
  // not find it their meaning.
  EXPECT_NE(record.find(std::string("input ") + kSecret), std::string::npos);
}

// To the connection, a close without data is a successful end, so the transfer itself has to
// recognise the empty response. The empty file stays in place.
TEST_F(HETSExchange, AServerThatClosesWithoutAnswerGivesTheZeroLengthMessage) {
  LoopbackHETSServer server({.answer = HETSAnswer::Nothing});
  EXPECT_FALSE(run(server.port()));
  ASSERT_EQ(ui.texts().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this compares the
  // beginning of the message and leaves the rest open.
  EXPECT_EQ(ui.texts()[0].rfind("A zero-length eligibility response file was returned by the Medicare HETS server. "
                                "This typically occurs when the secure VPN connection hasn't been established",
                                0),
            0u);
  EXPECT_TRUE(fs::exists(responseFile()));
  EXPECT_EQ(fs::file_size(responseFile()), 0u);
}

// Silence trips the idle limit, and a server that keeps sending trips the size limit, because
// every chunk restarts the idle time.
TEST_F(HETSExchange, ServersThatNeverEndAreCutOffByTheirLimits) {
  struct Case {
    LoopbackHETSScript script;
    std::string why;
  };
  settings.MaxWaitResponseMs = 300;
  settings.MaxResponseSize = 4000;
  const Case cases[] = {
      {{.answer = HETSAnswer::Silent}, "No data received from the server for 300 ms"},
      {{.answer = HETSAnswer::NoClose}, "No data received from the server for 300 ms"},
      {{.answer = HETSAnswer::Trickle}, "The response exceeds the limit of 4000 bytes"},
      {{.answer = HETSAnswer::Endless}, "The response exceeds the limit of 4000 bytes"},
  };
  for (const Case& c : cases) {
    ui.clear();
    LoopbackHETSServer server(c.script);
    const std::int64_t start = steady();
    EXPECT_FALSE(run(server.port()));
    // A wide margin over the 300 ms limit, so a slow machine does not fail the test while an
    // endless wait still does.
    EXPECT_LT(steady() - start, 5000);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"An error has occurred communicating with the Medicare HETS "
                                                   "server [" + c.why + "]. No eligibility response is available."});
    // One read can bring up to 16384 bytes, so a single chunk may pass the limit by itself; the
    // excess must not reach the file.
    EXPECT_LE(fs::file_size(responseFile()), 4000u);
  }
}

TEST_F(HETSExchange, AServerThatTricklesWithinTheIdleTimeIsCutOffByTheOverallLimit) {
  settings.MaxWaitResponseMs = 2000;
  settings.MaxTotalWaitResponseMs = 600;
  // One byte every 50 ms stays far below the idle limit of 2000 ms and makes only about 12 bytes
  // in 600 ms, so neither the idle nor the size limit can end this run first.
  LoopbackHETSServer server({.answer = HETSAnswer::Trickle, .trickleBytes = 1, .tricklePauseMs = 50});
  const std::int64_t start = steady();
  EXPECT_FALSE(run(server.port()));
  EXPECT_LT(steady() - start, 5000);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"An error has occurred communicating with the Medicare HETS server "
                                                 "[The server did not finish its response within 600 ms]. No "
                                                 "eligibility response is available."});
}

TEST_F(HETSExchange, AHostNameIsLookedUpWhileTheWindowKeepsRunning) {
  // A name goes through the resolver and can yield both an IPv6 and an IPv4 address. Connect tries
  // them in turn, so a refusal at one does not fail the run.
  settings.TCPAddress = "localhost";
  LoopbackHETSServer server({});
  EXPECT_TRUE(run(server.port())) << ::testing::PrintToString(ui.texts());
}

TEST_F(HETSExchange, TheClientProgramIsReapedWhenItEnds) {
  const int pid = OpenHETSClientProgram(root_ + "program/vpnui", root_ + "program/");
  ASSERT_GT(pid, 0);
  // The stand-in ends as soon as it has written its note; a zombie would keep its /proc entry.
  const std::string entry = "/proc/" + std::to_string(pid);
  // The wait can end without success, so the condition is checked again below, with the process
  // state as the failure text.
  platform::testing::WaitUntil([&] { return !fs::exists(entry); });
  EXPECT_FALSE(fs::exists(entry)) << readFile(entry + "/stat");
}

TEST_F(HETSExchange, AResponseFileTakesNoLinkAndIsTheOwnersAlone) {
  const std::string mine = root_ + "mine.txt";
  { std::ofstream(mine) << "MINE"; }
  ::chmod(mine.c_str(), 0640);
  // The link stands where the response belongs. The transfer has to replace it with a file of its
  // own, since writing through it would overwrite the target.
  fs::create_symlink(mine, responseFile());
  settings.UseVPNLaunchProgram = false;
  LoopbackHETSServer server({});
  ASSERT_TRUE(run(server.port()));
  EXPECT_EQ(readFile(mine), "MINE");
  EXPECT_FALSE(fs::is_symlink(responseFile()));
  EXPECT_EQ(readFile(responseFile()), LoopbackHETSServer::Sample271());
  struct stat st;
  ASSERT_EQ(::stat(responseFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(HETSExchange, AResponseFileNameThatIsAPathIsRefused) {
  // Seen from install/private this name leads to install/HETS271.DAT, the path checked at the end
  // for a file that must not exist.
  settings.ResponseFileName = "../HETS271.DAT";
  LoopbackHETSServer server({});
  EXPECT_FALSE(run(server.port()));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"An error has occurred communicating with the Medicare HETS server "
                                                 "[The response file name \"../HETS271.DAT\" is not a plain file "
                                                 "name]. No eligibility response is available."});
  EXPECT_FALSE(fs::exists(root_ + "install/HETS271.DAT"));
}

TEST_F(HETSExchange, CancelDuringTheLibraryCallStopsQuietlyAfterIt) {
  // Cancel arrives before the library does its work. The call still runs to its end, so the
  // request file exists, but no launch, connect or message box follows.
  duringLibrary = [this] { transfer->Cancel(); };
  LoopbackHETSServer server({.deadlineMs = 300});
  EXPECT_FALSE(run(server.port()));
  server.Join();
  EXPECT_TRUE(fs::exists(requestFile()));
  EXPECT_TRUE(launcherArguments.empty());
  EXPECT_EQ(server.Accepted(), 0);
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_FALSE(transfer->Busy());
}

TEST_F(HETSExchange, ARequestFileGoneBeforeTheSendIsNamedInTheError) {
  view.onStatus = [this](const std::string& s) {
    // Strikes between the announcement of the upload and the reading of the file, a gap that
    // cannot be hit reliably from outside the transfer.
    if (s == "Uploading Medicare HETS request file") fs::remove(requestFile());
  };
  LoopbackHETSServer server({});
  EXPECT_FALSE(run(server.port()));
  server.Join();
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_NE(ui.texts()[0].find(requestFile()), std::string::npos) << ui.texts()[0];
  EXPECT_EQ(ui.texts()[0].rfind("An error has occurred communicating with the Medicare HETS server [", 0), 0u);
  // The server may or may not have noted a connection by then; in either case it must not have
  // received any request bytes.
  EXPECT_TRUE(server.Received().empty() || server.Received()[0].empty());
}

// A request file left by an earlier run must be gone after a failure, or old data could be taken
// for the new request. It is made read-only first, because deleting depends on the directory's
// permissions and not on the file's.
TEST_F(HETSExchange, ALibraryThatFailsLeavesNoRequestFileAndSendsNothing) {
  struct Case {
    std::function<void()> arrange;
    std::string first;
  };
  const Case cases[] = {
      {[this] { info.ProviderNPI.clear(); },
       "Error during Medicare HETS request file preparation ["},
      {[this] { fs::remove(root_ + "program/RWTBXELG.so"); },
       "Unable to load the Medicare HETS request prepare library. The request file has not been created. Call us."},
  };
  for (const Case& c : cases) {
    ui.clear();
    std::ofstream(requestFile()) << "EARLIER";
    ::chmod(requestFile().c_str(), 0444);
    // The changes add up: the provider number is still empty in the second case, but the missing
    // library is reported first.
    c.arrange();
    LoopbackHETSServer server({.deadlineMs = 300});
    EXPECT_FALSE(run(server.port()));
    server.Join();
    EXPECT_FALSE(fs::exists(requestFile()));
    EXPECT_EQ(server.Accepted(), 0);
    // Each failure shows two boxes, first the particular cause and then the general statement that
    // nothing was transmitted.
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_EQ(ui.texts()[0].rfind(c.first, 0), 0u) << ui.texts()[0];
    EXPECT_EQ(ui.texts()[1], kPrepareFailed);
    EXPECT_TRUE(launcherArguments.empty());
  }
}

TEST_F(HETSExchange, TheRecordTakesTheRequestCutAndTheHeadFromTheSettings) {
  // Ten characters over the field's 60, so the copy has to cut; the type "80X" below is cut to two
  // characters in the same way.
  info.SubscriberLastName = std::string(70, 'L');
  info.ProviderType = "80X";
  info.PsychiatricData = true;
  info.PeriodFrom = 45000;
  settings.TestSubmission = true;
  // Filled directly, without a transfer or a server, so only the two filling functions are under
  // test.
  TMedicareHETSPrepareRequest r{};
  CopyHETSRequestPart(info, r);
  FillHETSRequestHead(settings, r);
  EXPECT_EQ(r.SubscriberLastName.Get(), std::string(60, 'L'));
  EXPECT_EQ(r.ProviderType.Get(), "80");
  EXPECT_EQ(r.PsychiatricData, 1);
  EXPECT_EQ(static_cast<double>(r.PeriodFrom), 45000);
  EXPECT_EQ(r.Head.Head.ServerDir.Get(), settings.ServerDir);
  EXPECT_EQ(r.RequestFileName.Get(), "HETS270.DAT");
  EXPECT_EQ(r.TestSubmission, 1);
  EXPECT_GT(static_cast<double>(r.Head.RunDateTime), 0);
}

}  // namespace
}  // namespace eligibility::hets
