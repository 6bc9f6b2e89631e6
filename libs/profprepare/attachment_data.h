// The specialty attachments of a professional claim's lines: which line's
// attachment rows hold the data of a kind (line level, or claim level by the
// trigger file), and the attachment data read per kind from BSATTACH and, for
// the certificate of medical necessity, BSATTCHD.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "libs/prepcore/bound_table.h"
#include "libs/profprepare/claim_data.h"
#include "libs/profprepare/professional_options.h"

namespace profprepare {

enum AttachmentKind {
  kAttAmbulance = 0, kAttClia, kAttPodiatry, kAttChiropractic, kAttMammography, kAttEpo, kAttTherapy, kAttFlu,
  kAttCataract, kAttHospice, kAttCarePlan, kAttDental, kAttVision, kAttCmn
};

// The line flag field of each kind ("" for care plan oversight).
const char* AttachmentFlagField(int kind);

struct AttachmentValue {
  std::string Text;   // dates as 8 characters or blanks, memos laid out in their fields
  double Number = 0;  // integers and floating-point fields
};

// One kind's fields by field name. The derived values are kept under the
// name of their first source: the patient count under "A_PATCNT", the trip
// and stretcher reasons under "A_TRIPDSC" and "A_STRCDSC", the chiropractic
// description under "A_CHIRDSC", the narratives under their memo's name.
struct AttachmentPart {
  bool Read = false;
  std::map<std::string, AttachmentValue, std::less<>> Fields;

  const std::string& Text(std::string_view field) const;
  double Number(std::string_view field) const;
};

struct TAttachmentData {
  std::array<AttachmentPart, kAttachmentKinds> Parts;
  AttachmentPart& operator[](int kind) { return Parts[static_cast<std::size_t>(kind)]; }
  const AttachmentPart& operator[](int kind) const { return Parts[static_cast<std::size_t>(kind)]; }
};

class ClaimAttachments {
 public:
  ClaimAttachments(const PreparedClaim& claim, const AttachmentTriggers& triggers, const prepcore::BoundTable& attach,
                   const prepcore::BoundTable& dme, std::string lob)
      : claim_(claim), triggers_(triggers), attach_(attach), dme_(dme), lob_(std::move(lob)) {}

  int FindClaimAttachmentLine(int kind, int wantedLine) const;
  int FindLineAttachmentLine(int kind, int line) const;
  int GetAttachmentLine(int kind, int line) const;
  bool AnyLineHasAttachmentKind(int kind) const;
  // Kind -1 every part, 13 the certificate only, another kind its own part.
  bool LoadAttachmentData(int line, int kind, TAttachmentData& data) const;

 private:
  bool lineIncluded(int kind, const TLineInfo& line) const;

  const PreparedClaim& claim_;
  const AttachmentTriggers& triggers_;
  const prepcore::BoundTable& attach_;
  const prepcore::BoundTable& dme_;
  std::string lob_;
};

}  // namespace profprepare
