// Reactivation of a logged run: its archived flat file is put back into the
// server folder under its transmit name, the last-prepare keys name its LOB
// and payer, and an ANSI file is split by payer again when its submitter
// asks for it.
//
// The archive is checked before anything is touched; an existing file in
// the server folder (perhaps a newer prepared file not yet sent) is replaced
// only after the user agrees; the archive is unpacked to a temporary name in
// the server folder and renamed over the target only when it unpacked
// whole; names from the row and the archive must be plain file names.
#pragma once

#include <string>

namespace core {
class Core;
}

namespace prepare::log {

struct TransmitLogRow;

// Asks, unpacks and reports through the current interaction.
void ReactivateTransmission(core::Core& core, bool institutional, const TransmitLogRow& row);

// The unpacking alone: a zip archive's first entry, else the outside packer
// RUNPACK (-E archive temporary). True when target now holds the unpacked file.
bool UnpackArchivedFile(const core::Core& core, const std::string& archive, const std::string& target);

}  // namespace prepare::log
