// The kill tests' children, forked from a starter that the program makes
// before its first case, while it is still small: a fork of the grown test
// process costs more under the sanitizers than the run it starts.
#pragma once

#include <string>

#include "platform/testing/child_starter.h"

namespace dbshape::testing {

using ChildRequest = platform::testing::ChildStarter::Request;

// Runs work in a child, the case's settings folder as the request's text,
// and waits for it: its wait status, or -1.
int RunInSmallChild(void (*work)(const ChildRequest&), long what, long at, const std::string& config);

}  // namespace dbshape::testing
