// The Medicare HETS exchange: the request file written by the outside
// eligibility library, the VPN brought up through the maker's launcher, one
// TCP connection to the HETS endpoint, the request sent as it stands and the
// answer read into the private folder until the server closes. A plain state
// machine; the progress window only wires it to widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eligibility/library/eligibility_library.h"
#include "eligibility/medicare_hets.h"

namespace core {
class Core;
}

namespace eligibility::hets {

// What one exchange reads of the folders and settings (folders end in '/').
struct HETSExchangeSettings {
  std::string DataDir, ProgramDir, ServerDir, InstallDir;
  std::int32_t CodeBaseSession = 0;
  int CenturyDatePivotYear = 65;
  std::string UserID, ProductVersion;
  std::string RequestFileName = "HETS270.DAT";
  std::string ResponseFileName = "HETS271.DAT";
  bool TestSubmission = false;
  bool UseVPNLaunchProgram = true;
  std::string VPNHost, VPNUsername, VPNPassword;
  int MaxWaitCount = 12;
  std::string TCPAddress;
  int TCPPort = 8888;
  std::string CiscoVPNClientPath;
  // Limits where the exchange would otherwise wait or write for ever.
  int MaxWaitLaunchMs = 300000;
  int MaxWaitResponseMs = 120000;
  // The whole upload, and the whole download: a server that trickles is cut off.
  int MaxTotalWaitResponseMs = 300000;
  std::int64_t MaxResponseSize = 16777216;
  std::string SupportSentence;
};
HETSExchangeSettings ProgramHETSExchangeSettings(const core::Core& core);

inline constexpr const char* kVPNLauncherName = "vpnkorbx";
inline constexpr int kConnectTimeoutMs = 5000;
inline constexpr int kLaunchRetryPauseMs = 5000;
inline constexpr const char* kSendWithoutVPNQuestion =
    "The Cisco VPN connection could not be established. The Medicare HETS request holds patient data and would be "
    "sent without the protection of the VPN. Send it only when the connection to the Medicare HETS server is "
    "protected another way. Send the request anyway?";
inline constexpr const char* kNotSentWithoutVPN =
    "The VPN connection was not established. The Medicare HETS request has not been transmitted.";

// Waiting on the network: a steady clock in milliseconds and the window's
// message pump, called between short polls.
struct HETSWaits {
  std::function<std::int64_t()> NowMs;
  std::function<void()> Pump;
};

// One TCP connection to the endpoint. Every wait lets messages run. Errors
// come back as their text; nothing is ever closed or half-closed before the
// peer has closed, except by Close.
class HETSConnection {
 public:
  virtual ~HETSConnection() = default;
  virtual bool Connect(const std::string& host, int port, int timeoutMs, std::string& error) = 0;
  // Waits at most idleMs for the peer to take more bytes, and totalMs in all.
  virtual bool SendAll(std::string_view bytes, int idleMs, int totalMs, std::string& error) = 0;
  // Hands every chunk received to sink until the peer closes (true), or
  // false with the error text: a silence of idleMs, no close within
  // totalMs, a failure, or sink refusing a chunk (its text).
  virtual bool ReceiveUntilClosed(int idleMs, int totalMs,
                                  const std::function<bool(std::string_view, std::string&)>& sink,
                                  std::string& error) = 0;
  virtual void Close() = 0;
};
// A non-blocking socket connection over the given waits.
std::unique_ptr<HETSConnection> NewTcpHETSConnection(HETSWaits waits);

// The launcher's outcome: its exit code, or 98 when it cannot start, 97 when
// it ran past its time (it is ended then), 96 when it did not end by itself.
using HETSLauncherRun = std::function<std::uint32_t(const std::string& program, const std::vector<std::string>& arguments,
                                                    const std::string& input, int timeoutMs)>;
std::uint32_t RunHETSLauncher(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& input, int timeoutMs, const std::string& workingFolder);

// Starts a program without arguments and leaves it running; its process
// ID, or 0 when it could not start. It is reaped when it ends.
int OpenHETSClientProgram(const std::string& path, const std::string& workingFolder);

struct HETSExchangeServices {
  std::function<EligibilityLibraryResult(TMedicareHETSPrepareRequest&)> CallLibrary;
  HETSLauncherRun RunLauncher;
  // Opens a program the way the desktop does, without arguments, not waited for.
  std::function<void(const std::string& path)> OpenProgram;
  std::function<std::unique_ptr<HETSConnection>(HETSWaits)> NewConnection;
  std::function<std::int64_t()> NowMs;
  std::function<void(int ms)> Sleep;
  // One line to both claim activity logs.
  std::function<void(std::string_view)> Log;
  // Credentials typed in the prompt that a launch then accepted.
  std::function<void(const std::string& user, const std::string& password)> StoreCredentials;
};
// The program's: the library binding, spawned launcher, opener, sockets,
// steady clock, plain sleep, both activity logs, the settings in memory.
HETSExchangeServices ProgramHETSExchangeServices(core::Core& core);

// What the transfer asks of its window.
class HETSExchangeView {
 public:
  virtual ~HETSExchangeView() = default;
  // The status text; the window repaints.
  virtual void Status(std::string_view text) = 0;
  virtual void SetCancelEnabled(bool enabled) = 0;
  virtual void ProcessMessages() = 0;
  // The credentials prompt filled with the stored values; false on Cancel.
  virtual bool AskCredentials(std::string& user, std::string& password) = 0;
};

// Offsets 1334 onward of the record from the request, strings cut.
void CopyHETSRequestPart(const TMedicareHETSRequestInfo& info, TMedicareHETSPrepareRequest& request);
// Offsets 0 to 1333: folders, engine, user, the time now, version, file, test flag.
void FillHETSRequestHead(const HETSExchangeSettings& settings, TMedicareHETSPrepareRequest& request);

class HETSTransfer {
 public:
  HETSTransfer(HETSExchangeSettings settings, HETSExchangeServices services, HETSExchangeView& view);

  TMedicareHETSPrepareRequest& Request() { return request_; }
  // The whole transfer (steps 1 to 9); true when a response with at least
  // one byte was received. Errors are logged and shown.
  bool KickOff();
  // The Cancel button: looked at after the prepare step and before each try.
  void Cancel();
  bool CancelRequested() const { return cancel_; }
  bool Busy() const { return busy_; }

  std::string RequestFilePath() const;
  std::string ResponseFilePath() const;

  // The steps, public for the window and the tests.
  bool PrepareMedicareHETSRequestFile();
  std::int32_t CallMedicareHETSRequestLibrary();

 private:
  void log(std::string_view text);
  void error(const std::string& text);
  // True when the launcher brought the VPN up.
  bool launchVPN();
  bool SendWithoutVPNConfirmed();
  std::uint32_t runLauncher();
  bool connect();
  bool sendAndReceive();
  HETSWaits waits();

  HETSExchangeSettings settings_;
  HETSExchangeServices services_;
  HETSExchangeView& view_;
  TMedicareHETSPrepareRequest request_{};
  std::unique_ptr<HETSConnection> connection_;
  std::string user_, password_;
  bool cancel_ = false;
  bool busy_ = false;
};

}  // namespace eligibility::hets
