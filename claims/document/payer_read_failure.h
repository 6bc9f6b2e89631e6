// The end of the program when a stored payer row of a claim cannot be read.
#pragma once

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace claims::document {

inline constexpr int kPayerReadFailureExitCode = 2003;

// The box naming the payer (slot 0..2), the reindex request and the exit
// with code 2003; in debug mode the network analyzer trigger first.
[[noreturn]] void StopOnPayerReadFailure(core::Core& core, platform::UserInteraction& interaction, int slot, int rc);

}  // namespace claims::document
