// The records of a standalone medical attachment: the header 74, the
// ambulance records 75, the lab and medication records 76 and the therapy
// plan records 77, with the section counts of the batch.
#pragma once

#include <functional>
#include <string_view>

#include "libs/instprepare/record_context.h"

namespace instprepare {

// The attachment's BCMEDAT row and its BCMEDATL rows by record number.
struct AttachmentRows {
  const FieldSource* header = nullptr;
  // Positions the line table on the row; null when it cannot.
  std::function<const FieldSource*(long recNo)> line;
};

void WriteAttachmentHeaderRecord(const ClaimRecordContext& ctx, const AttachmentRows& rows, std::string_view kind);
void WriteAmbulanceRecords(const ClaimRecordContext& ctx, const AttachmentRows& rows);
void WriteLabRecords(const ClaimRecordContext& ctx, const AttachmentRows& rows);
void WriteMedicationRecords(const ClaimRecordContext& ctx, const AttachmentRows& rows);
void WriteTherapyPlanHeaderRecord(const ClaimRecordContext& ctx, const AttachmentRows& rows);
void WriteTherapyPlanRecord(const ClaimRecordContext& ctx, const AttachmentRows& rows, std::string_view kind);
void WriteTherapyNarratives(const ClaimRecordContext& ctx, const AttachmentRows& rows);
// The records 77 "N" of one narrative, 152 characters each.
void WriteTherapyNarrativeRecords(const ClaimRecordContext& ctx, const AttachmentRows& rows, std::string_view code,
                                  std::string_view text);

}  // namespace instprepare
