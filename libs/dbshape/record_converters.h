// The record converters of the structure update: each moves the values of
// fields that an old structure had into the rows or fields of the new one.
// Every folder argument may come with or without its trailing separator.
#pragma once

#include <string>

namespace dbshape {

class EngineContext;

// Identifiers, physicians, day counts and codes.
bool ConvertInstClaimPhysicians(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder);
bool ConvertProfClaimReferringFacility(const EngineContext& c4, const std::string& oldFolder,
                                       const std::string& newFolder);
bool ConvertProfLinePurchasedService(const EngineContext& c4, const std::string& oldFolder,
                                     const std::string& newFolder);
bool ConvertProfLineProviders(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder);
bool ConvertPatientMsaToCbsa(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder);
bool ConvertInstProviderPoaRequired(const EngineContext& c4, const std::string& folder, const std::string& table);
bool ConvertInstClaimDayCounts(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder);
bool ConvertSubmitterAnsiVersions(const EngineContext& c4, const std::string& folder);

// One capital letter and 5 digits, 2 and 4, or 3 and 3.
bool IsUpinFormat(const std::string& text);

// Names, narratives, references and adjustments of professional claims.
// A narrative cut to the width of its character field is listed in
// `kCutNarrativesFile` in the old folder.
inline constexpr const char* kCutNarrativesFile = "BSATTACH.CUT.TXT";
bool ConvertProfAttachmentNarratives(const EngineContext& c4, const std::string& oldFolder,
                                     const std::string& newFolder);
bool ConvertProfClaimNames(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder);
// `claimFolder` holds the claim table to read the referring name from: the
// old one, or a new one whose referring names are rows of its name table.
bool ConvertProfPayerAdjustments(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder,
                                 const std::string& claimFolder);
bool ConvertProfLineNames(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder);

}  // namespace dbshape
