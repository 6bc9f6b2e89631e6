/*
 * Sends one Medicare HETS eligibility request and stores the reply as a file. The free functions
 * turn the program's core into plain settings and a set of replaceable services, and fill the
 * request record for the prepare library. HETSTransfer then runs the steps in a fixed order from
 * KickOff: prepare the request file, bring up the VPN, connect, send, receive. The request record
 * must be filled before KickOff, since both the library call and the request file path read it.
 * The steps share the cancel flag, the connection and the VPN credentials held in the transfer.
 */
#include "eligibility/hets/exchange/hets_exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <thread>

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "core/table_catalogue.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/safefile/followed_read.h"

namespace eligibility::hets {

namespace {

// Uses the steady clock, so setting the system time during a wait neither cuts it short nor
// stretches it.
std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Callers append a file name or subfolder directly to the result, so paths must go through here
// before they are joined.
std::string folder(const std::string& path) { return platform::folderPath(platform::toSlashes(path)); }

// A file that was not there counts as removed. errno is read only after unlink has failed, so an
// old value cannot decide the result.
bool removeIfThere(const std::string& path) {
  const std::string real = platform::resolvePath(path);
  return ::unlink(real.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

// Takes a copy of the values as they are now; a later change to the core's settings does not reach
// a transfer already built from the result.
HETSExchangeSettings ProgramHETSExchangeSettings(const core::Core& core) {
  const core::Settings& s = core.settings;
  HETSExchangeSettings r;
  r.DataDir = folder(core.folders.DataDir);
  r.ProgramDir = core.programFolder();
  r.ServerDir = folder(core.folders.ServerDir);
  r.InstallDir = folder(core.folders.InstallDir);
  r.CodeBaseSession = static_cast<std::int32_t>(core.CodeBaseSession);
  r.CenturyDatePivotYear = s.CenturyDatePivotYear;
  r.UserID = core.SessionUserID;
  r.ProductVersion = s.ProductVersion;
  r.RequestFileName = s.DefaultMedicareHETSRequestFile;
  r.ResponseFileName = s.DefaultMedicareHETSResponseFile;
  r.TestSubmission = s.IsMedicareHETSTestSubmission;
  r.UseVPNLaunchProgram = s.MedicareHETSUseCiscoVPNLaunchProgram;
  r.VPNHost = s.MedicareHETSCiscoVPNHost;
  r.VPNUsername = s.MedicareHETSCiscoVPNUsername;
  r.VPNPassword = s.MedicareHETSCiscoVPNPassword;
  r.MaxWaitCount = s.MaxWaitCountMedicareHETSCiscoVPN;
  r.TCPAddress = s.MedicareHETSDefaultTCPAddress;
  r.TCPPort = s.MedicareHETSDefaultTCPPort;
  r.CiscoVPNClientPath = s.CiscoVPNClientPath;
  // A limit of 0 or less would either fail every run or wait for ever: the default holds then.
  const auto limit = [](int value, int fallback) { return value > 0 ? value : fallback; };
  // The fallback is the field's own default, read before the assignment replaces it. A setting of
  // 0 therefore keeps the default, while 5000 is taken as it is.
  r.MaxWaitLaunchMs = limit(s.MaxWaitMedicareHETSCiscoVPNLaunch, r.MaxWaitLaunchMs);
  r.MaxWaitResponseMs = limit(s.MaxWaitMedicareHETSResponse, r.MaxWaitResponseMs);
  r.MaxTotalWaitResponseMs = limit(s.MaxTotalWaitMedicareHETSResponse, r.MaxTotalWaitResponseMs);
  r.MaxResponseSize = limit(s.MaxSizeMedicareHETSResponse, static_cast<int>(r.MaxResponseSize));
  // The shared support text is used when it is filled; otherwise the sentence is composed from the
  // settings, so the error messages can append it without a test.
  const std::string& support = core::globalLists().SupportContactText;
  r.SupportSentence = support.empty() ? core::ComposeSupportContactText(s) : support;
  return r;
}

// Runs the launcher to its end and returns its exit code, or one of the kRun codes when it did not
// start, ran out of time or could not be waited for. Its output is discarded, so it cannot stall
// on a pipe that nobody reads. Every negative timeout is passed on as -1.
std::uint32_t RunHETSLauncher(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& input, int timeoutMs, const std::string& workingFolder) {
  platform::SpawnOptions options;
  options.program = program;
  options.arguments = arguments;
  options.inputText = input;
  options.workingFolder = workingFolder;
  options.standardOutput.mode = platform::OutputMode::Discard;
  options.standardError.mode = platform::OutputMode::Discard;
  platform::SpawnResult spawned = platform::spawnProcess(options);
  if (!spawned.started()) return platform::kRunNotStarted;
  platform::ProcessStatus status = spawned.child.wait(timeoutMs < 0 ? -1 : timeoutMs);
  if (status.state == platform::ProcessState::Running) {
    // The launcher is ended before the timeout is reported, because the caller may start a second
    // one.
    spawned.child.terminate(2000);
    return platform::kRunTimedOut;
  }
  if (status.state == platform::ProcessState::Exited) return static_cast<std::uint32_t>(status.exitCode);
  return platform::kRunWaitFailed;
}

// Starts the program without waiting for it and returns its process id, or 0 when it did not
// start.
int OpenHETSClientProgram(const std::string& path, const std::string& workingFolder) {
  platform::SpawnOptions options;
  options.program = path;
  options.workingFolder = workingFolder;
  platform::SpawnResult spawned = platform::spawnProcess(options);
  if (!spawned.started()) return 0;
  // Read before the thread below takes the child over; after the move, spawned no longer holds it.
  const int pid = spawned.child.pid();
  // Left running; a thread of its own waits for its end, so it does not
  // stay a zombie until the program starts another child.
  std::thread([child = std::move(spawned.child)]() mutable { child.wait(-1); }).detach();
  return pid;
}

// The log and credential services keep a reference to the core, so the core must outlive the
// returned services. The working folder is copied into the services that need it.
HETSExchangeServices ProgramHETSExchangeServices(core::Core& core) {
  HETSExchangeServices s;
  s.CallLibrary = [](TMedicareHETSPrepareRequest& r) { return CallPrepareMedicareHETSEligibilityRequest(r); };
  const std::string workingFolder = core.programFolder();
  s.RunLauncher = [workingFolder](const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& input, int timeoutMs) {
    return RunHETSLauncher(program, arguments, input, timeoutMs, workingFolder);
  };
  s.OpenProgram = [workingFolder](const std::string& path) { OpenHETSClientProgram(path, workingFolder); };
  s.NewConnection = [](HETSWaits waits) { return NewTcpHETSConnection(std::move(waits)); };
  s.NowMs = steadyMs;
  s.Sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  s.Log = [&core](std::string_view line) { core::WriteClaimActivityLog(core, line); };
  // Changes the settings in memory only; settings built later from the same core pick the
  // credentials up.
  s.StoreCredentials = [&core](const std::string& user, const std::string& password) {
    core.settings.MedicareHETSCiscoVPNUsername = user;
    core.settings.MedicareHETSCiscoVPNPassword = password;
  };
  return s;
}

// Fills the patient, provider and period part and leaves the head alone. FillHETSRequestHead
// writes none of these fields, so the two can be called in either order. Flags become 1 or 0 for
// the library's record.
void CopyHETSRequestPart(const TMedicareHETSRequestInfo& info, TMedicareHETSPrepareRequest& r) {
  r.SubmitterID.Set(info.SubmitterID);
  r.ProviderNPI.Set(info.ProviderNPI);
  r.ProviderType.Set(info.ProviderType);
  r.PsychiatricData = info.PsychiatricData ? 1 : 0;
  r.SubscriberLastName.Set(info.SubscriberLastName);
  r.SubscriberFirstName.Set(info.SubscriberFirstName);
  r.SubscriberNameSuffix.Set(info.SubscriberNameSuffix);
  r.SubscriberGender.Set(info.SubscriberGender);
  r.SubscriberBirthDate = info.SubscriberBirthDate;
  r.SubscriberID.Set(info.SubscriberID);
  r.PeriodFrom = info.PeriodFrom;
  r.PeriodThru = info.PeriodThru;
}

// The run time is taken at this call, so a record used for another run has to be filled again to
// carry the new time.
void FillHETSRequestHead(const HETSExchangeSettings& s, TMedicareHETSPrepareRequest& r) {
  r.Head.Head.DataDir.Set(s.DataDir);
  r.Head.Head.ProgramDir.Set(s.ProgramDir);
  r.Head.Head.ServerDir.Set(s.ServerDir);
  r.Head.Head.InstallDir.Set(s.InstallDir);
  r.Head.Head.CodeBaseHandle = s.CodeBaseSession;
  r.Head.CenturyDatePivotYear = s.CenturyDatePivotYear;
  r.Head.UserID.Set(s.UserID);
  r.Head.RunDateTime = platform::delphi::Now();
  // At most the first 20 characters are passed; a shorter version goes through whole.
  r.Head.ProductVersion.Set(s.ProductVersion.substr(0, 20));
  r.RequestFileName.Set(s.RequestFileName);
  r.TestSubmission = s.TestSubmission ? 1 : 0;
}

// The view is kept by reference and must outlive the transfer; settings and services are owned by
// it.
HETSTransfer::HETSTransfer(HETSExchangeSettings settings, HETSExchangeServices services, HETSExchangeView& view)
    : settings_(std::move(settings)), services_(std::move(services)), view_(view) {}

// Built from the request record and not from the settings, so the file that is cleared, removed or
// sent is the one named to the library.
std::string HETSTransfer::RequestFilePath() const {
  return folder(request_.Head.Head.ServerDir.Get()) + platform::toSlashes(request_.RequestFileName.Get());
}

std::string HETSTransfer::ResponseFilePath() const {
  return folder(settings_.InstallDir) + "private/" + settings_.ResponseFileName;
}

void HETSTransfer::log(std::string_view text) {
  if (services_.Log) services_.Log(text);
}

// Logs before showing the message, so the text is already recorded while the message waits for an
// answer.
void HETSTransfer::error(const std::string& text) {
  log(text);
  platform::currentInteraction().message(text, platform::MessageKind::error);
}

// Gives a connection the clock and a way to keep the window alive while it waits. Handling
// messages there is what lets a press of Cancel arrive during a wait. The callback holds this
// object, so the connection must not outlive the transfer.
HETSWaits HETSTransfer::waits() {
  return HETSWaits{services_.NowMs ? services_.NowMs : steadyMs, [this] { view_.ProcessMessages(); }};
}

// Only sets a flag. KickOff tests it after the prepare and after the connect, and connect tests it
// before each try; nothing is interrupted at this point.
void HETSTransfer::Cancel() { cancel_ = true; }

// Runs the whole exchange and returns true only when a reply that is not empty was stored. A
// cancelled run returns false without an error message, while a failed step reports itself.
bool HETSTransfer::KickOff() {
  bool ok = false;
  view_.SetCancelEnabled(true);
  busy_ = true;
  view_.Status("Preparing Medicare HETS request file");
  if (!PrepareMedicareHETSRequestFile()) {
    error("The Medicare HETS request prepare operation has failed. The request has not been transmitted.");
  } else if (!cancel_) {
    const std::string launcher = folder(settings_.ServerDir) + kVPNLauncherName;
    const bool launchWanted = settings_.UseVPNLaunchProgram && platform::fileExists(launcher);
    // The request carries patient data: without the VPN it goes out only
    // when the user says the line is protected another way.
    const bool mayConnect = !launchWanted || launchVPN() || SendWithoutVPNConfirmed();
    // connect is skipped when sending was not allowed, which also leaves connected false. The
    // refusal must therefore be tested first below, or it would be reported as a failed
    // connection.
    const bool connected = mayConnect && connect();
    if (cancel_) {
      // The cancel may arrive during the try that succeeded, so an open connection can exist here;
      // after a failed try there is none.
      if (connection_) connection_->Close();
    } else {
      // From here on the flag is no longer read, so the button is switched off before the request
      // goes out.
      view_.SetCancelEnabled(false);
      if (!mayConnect) {
        log(kNotSentWithoutVPN);
      } else if (!connected) {
        error("Unable to establish the VPN connection to the Medicare HETS server. The request has not been "
              "transmitted.");
      } else {
        ok = sendAndReceive();
        // Closed whether or not the exchange worked. The pointer is set, because connect returns
        // true only while it holds the connection.
        connection_->Close();
        struct stat st;
        // A server that closes without sending anything counts as a completed receive, so the
        // empty file is recognised only here and turns the result into a failure.
        if (ok && ::stat(ResponseFilePath().c_str(), &st) == 0 && st.st_size == 0) {
          error("A zero-length eligibility response file was returned by the Medicare HETS server. This typically "
                "occurs when the secure VPN connection hasn't been established to the server. Check to be sure the "
                "VPN client is connected and then perform this request again.");
          ok = false;
        }
      }
    }
  }
  // Reached after success, failure and cancel alike, so the next run starts without an old
  // connection.
  connection_.reset();
  busy_ = false;
  return ok;
}

bool HETSTransfer::PrepareMedicareHETSRequestFile() {
  const std::string file = RequestFilePath();
  // An earlier request file may be read-only, which would keep the library from writing the new
  // one.
  if (platform::fileExists(file)) core::ClearReadOnlyAttribute(platform::resolvePath(file));
  log("");
  log("Starting Medicare HETS request prepare operation");
  log(request_.TestSubmission != 0 ? "  Status: TEST" : "  Status: PRODUCTION");
  if (CallMedicareHETSRequestLibrary() != kEligibilityDone) {
    // Whatever stands under the request name after a failure is removed, so neither an older nor a
    // half-written request is left there.
    removeIfThere(file);
    return false;
  }
  view_.Status("Medicare HETS eligibility request prepare completed");
  log("The Medicare HETS request prepare operation has completed successfully.");
  return true;
}

// Turns each way the library can fail into one message and a code. The three load failures all
// return kEligibilityLibraryMissing; otherwise the library's own code is passed on, with its
// message shown when it is not kEligibilityDone.
std::int32_t HETSTransfer::CallMedicareHETSRequestLibrary() {
  log("Calling Medicare HETS request library routine ...");
  EligibilityLibraryResult result;
  try {
    result = services_.CallLibrary(request_);
  } catch (...) {
    // An exception is replaced by a default result, which then goes through the same tests below.
    result = EligibilityLibraryResult{};
  }
  const std::string& support = settings_.SupportSentence;
  switch (result.failure) {
    case EligibilityLibraryFailure::NotLoaded:
      error("Unable to load the Medicare HETS request prepare library. The request file has not been created. " +
            support);
      return kEligibilityLibraryMissing;
    case EligibilityLibraryFailure::NoExports:
      error("Unable to retrieve function addresses from the Medicare HETS request prepare library. The Medicare "
            "HETS request file has not been created. " +
            support);
      return kEligibilityLibraryMissing;
    case EligibilityLibraryFailure::Unexpected:
      error("Unable to locate and/or load the Medicare HETS request prepare library. The request file has not "
            "been created. " +
            support);
      return kEligibilityLibraryMissing;
    case EligibilityLibraryFailure::None:
      break;
  }
  if (result.code != kEligibilityDone)
    error("Error during Medicare HETS request file preparation [" + result.message + "]. " +
          "The Medicare HETS request file has not been created. " + support);
  return result.code;
}

std::uint32_t HETSTransfer::runLauncher() {
  // The password travels on the launcher's input, never in its arguments.
  return services_.RunLauncher(folder(settings_.ServerDir) + kVPNLauncherName, {settings_.VPNHost, user_},
                               password_ + "\n", settings_.MaxWaitLaunchMs);
}

bool HETSTransfer::SendWithoutVPNConfirmed() {
  // Unattended, the default button answers: nothing is sent.
  return platform::currentInteraction().confirm(kSendWithoutVPNQuestion, platform::MessageKind::warning, platform::kYesNo,
                                                platform::Button::no) == platform::ModalResult::yes;
}

// Returns true only when the launcher ended with code 0. On false, KickOff asks the user whether
// to send without the VPN.
bool HETSTransfer::launchVPN() {
  view_.Status("Establishing active VPN connection");
  user_ = settings_.VPNUsername;
  password_ = settings_.VPNPassword;
  bool entered = false;
  if (user_.empty() || password_.empty()) {
    // The prompt works on copies, so a prompt that is cancelled leaves the configured values as
    // they were.
    std::string user = user_, password = password_;
    if (view_.AskCredentials(user, password)) {
      user_ = common::Trim(user);
      password_ = common::Trim(password);
      log("User entered Cisco VPN credentials (Username = '" + user_ + "')");
      entered = true;
    }
  }
  // Tested again after the prompt, since trimming can leave a name or password of blanks empty.
  if (user_.empty() || password_.empty()) return false;
  log("Executing Cisco VPN launch program");
  std::uint32_t code = runLauncher();
  bool launched = code == 0;
  // Code 1 is final and gets no second try. Any other failure, for example code 5, is logged and
  // tried once more after a pause, and the second code decides.
  if (code != 0 && code != 1) {
    log("First attempt unsuccessful (Exit Code = " + std::to_string(code) + ")");
    if (services_.Sleep) services_.Sleep(kLaunchRetryPauseMs);
    log("Executing Cisco VPN launch program (second attempt)");
    code = runLauncher();
    launched = code == 0;
    if (!launched) log("Second attempt unsuccessful (Exit Code = " + std::to_string(code) + ")");
  }
  // Only typed credentials are stored, and only after they worked, so a mistyped password is asked
  // for again in the next run.
  if (launched && entered && services_.StoreCredentials) services_.StoreCredentials(user_, password_);
  return launched;
}

// Tries up to MaxWaitCount times, with a new connection each time, and leaves the open one in
// connection_ on success. A count of 0 or less makes no try and returns false.
bool HETSTransfer::connect() {
  view_.Status("Waiting for active VPN connection");
  int triesLeft = settings_.MaxWaitCount;
  int failures = 0;
  bool connected = false;
  while (!connected && triesLeft > 0 && !cancel_) {
    connection_ = services_.NewConnection(waits());
    std::string why;
    connected = connection_->Connect(settings_.TCPAddress, settings_.TCPPort, kConnectTimeoutMs, why);
    if (!connected) {
      connection_.reset();
      // The VPN client is opened after the first failure only, so repeated tries do not start it
      // again.
      if (failures == 0 && services_.OpenProgram) services_.OpenProgram(settings_.CiscoVPNClientPath);
      ++failures;
      // The dots show progress and start over every five failures: one failure gives one dot, four
      // give four, the fifth gives none.
      view_.Status("Waiting for active VPN connection " + std::string(static_cast<std::size_t>(failures % 5), '.'));
      --triesLeft;
    }
    // Handles a waiting press of Cancel, so the loop condition sees the flag before the next try.
    view_.ProcessMessages();
  }
  view_.Status("");
  return connected;
}

// Each step runs only if the one before it worked and leaves its reason in why. Every failure
// falls through to the single message at the end, so a new step needs only to set why and not
// return.
bool HETSTransfer::sendAndReceive() {
  std::string why;
  try {
    view_.Status("Uploading Medicare HETS request file");
    log("Uploading the Medicare HETS request file.");
    const std::string requestFile = platform::resolvePath(RequestFilePath());
    const platform::ReadResult read = platform::ReadRegularFileFollowingLinks(requestFile, platform::kTextFileReadCap);
    if (!read.ok()) {
      why = "Cannot open file \"" + RequestFilePath() + "\". No such file or directory";
    } else {
      const std::string& bytes = read.bytes;
      if (connection_->SendAll(bytes, settings_.MaxWaitResponseMs, settings_.MaxTotalWaitResponseMs, why)) {
        view_.Status("Downloading Medicare HETS response file");
        log("Downloading the Medicare HETS response file.");
        const std::string responseFile = ResponseFilePath();
        // The name comes from the site settings: it stays inside the private folder.
        const bool plain = platform::isPlainFileName(settings_.ResponseFileName);
        // The old reply goes first because the open below refuses a name that already exists. That
        // makes the file a new one, never an old reply or the target of a link, and the mode lets
        // only its owner read it.
        if (plain) removeIfThere(responseFile);
        const int fd = plain ? ::open(responseFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
        if (!plain) {
          why = "The response file name \"" + settings_.ResponseFileName + "\" is not a plain file name";
        } else if (fd < 0) {
          why = "Cannot create file \"" + responseFile + "\". " + std::strerror(errno);
        } else {
          std::int64_t total = 0;
          const std::int64_t limit = settings_.MaxResponseSize;
          const bool received = connection_->ReceiveUntilClosed(
              settings_.MaxWaitResponseMs, settings_.MaxTotalWaitResponseMs,
              [&](std::string_view chunk, std::string& refusal) {
                // Counted before writing, so the chunk that passes the limit is not stored: with a
                // limit of 100, a chunk of 60 is written and a following one of 50 makes 110 and
                // ends the receive.
                total += static_cast<std::int64_t>(chunk.size());
                if (total > limit) {
                  refusal = "The response exceeds the limit of " + std::to_string(limit) + " bytes";
                  return false;
                }
                if (!platform::writeAll(fd, chunk)) {
                  refusal = "Cannot write file \"" + responseFile + "\". " + std::strerror(errno);
                  return false;
                }
                return true;
              },
              why);
          ::close(fd);
          // Only this path returns true. A receive that breaks off can leave part of a reply in
          // the file, so callers go by the return value and not by the file being there.
          if (received) {
            view_.Status("Medicare HETS transaction completed successfully");
            log("The Medicare HETS transaction has completed successfully.");
            return true;
          }
        }
      }
    }
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "Unexpected error";
  }
  error("An error has occurred communicating with the Medicare HETS server [" + why +
        "]. No eligibility response is available.");
  return false;
}

}  // namespace eligibility::hets
