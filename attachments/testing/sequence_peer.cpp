/*
 * Gives a peer process its folders and user session, and serves commands line by line from
 * standard input until "quit" or end of input. Replies go to standard output and errors to
 * standard error, so an error text is not read as a reply.
 */
#include "attachments/testing/sequence_peer.h"

#include <exception>
#include <iostream>
#include <sstream>

namespace attachments::testing {

PeerWorkstation::PeerWorkstation(const char* dataDir, const char* serverDir) {
  core.folders.DataDir = dataDir;
  core.folders.ServerDir = serverDir;
  core.SessionUserID = "PEER";
  registered_ = access.RegisterUserSession();
}

void PeerWorkstation::ReportError(std::string_view message) { std::cerr << message << '\n'; }

int ServePeerCommands(const std::function<std::string(const std::string& command, long number)>& answer) {
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    long number = 0;
    words >> command >> number;
    if (command == "quit") break;
    // Set before the call, so a command that throws still gets one reply line.
    std::string reply = "-1";
    try {
      reply = answer(command, number);
    } catch (const std::exception& e) {
      std::cerr << e.what() << '\n';
    }
    std::cout << reply << std::endl;
  }
  return 0;
}

}  // namespace attachments::testing
