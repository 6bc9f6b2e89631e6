/*
 * Picks the payer a claim is submitted to from its three payer slots. Slots with a stored row and
 * data are counted, and those under the claim's LOB that the payer file knows become candidates.
 * Several candidates are settled by the dialog, an earlier answer or the loaded payer. The media
 * starts from the stored value and is settled once the slot is known.
 */
#include "claims/save/submission_payer.h"

#include "reference/parties/lookups/party_lookups.h"

#include <vector>

namespace claims::save {

namespace {
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A blank LOB does not count as paper, so a claim without one keeps its stored media.
bool PaperLob(const SubmissionPayerRequest& r) {
  return r.paperSupport && !Trimmed(r.claimLob).empty() && !r.lobListed;
}
}  // namespace

std::string NormalisedMedia(const std::string& media) { return media == "P" ? "P" : "E"; }

std::string PayerSeqOf(int slot) { return slot == 0 ? "01" : slot == 1 ? "02" : "03"; }

std::string StartingMedia(const SubmissionPayerRequest& request) {
  return PaperLob(request) ? "P" : NormalisedMedia(request.loadedMedia);
}

SubmissionPayerChoice ChooseSubmissionPayer(const SubmissionPayerRequest& r) {
  SubmissionPayerChoice out;
  out.media = StartingMedia(r);
  const std::string lob = Trimmed(r.claimLob);
  if (lob.empty()) return out;

  struct Candidate {
    int slot;
    FoundPayer payer;
  };
  std::vector<Candidate> candidates;
  int present = 0;
  for (int slot = 0; slot < 3; ++slot) {
    const PayerSlotInput& s = r.slots[static_cast<std::size_t>(slot)];
    if (!s.hasRow || !s.present) continue;
    // Counted before the LOB test, so a matching payer beside one of another LOB gives a count of
    // 2 but a single candidate.
    ++present;
    if (Trimmed(s.payerLob) != lob || !r.retrieve) continue;
    if (std::optional<FoundPayer> found = r.retrieve(s.payerId, s.payerLob)) candidates.push_back({slot, *found});
  }
  if (present > 0) out.count = std::to_string(present);
  if (candidates.empty()) return out;

  std::size_t chosen = 0;
  if (candidates.size() > 1) {
    std::vector<std::string> texts;
    for (const Candidate& c : candidates) {
      std::string text = r.slots[static_cast<std::size_t>(c.slot)].payerId;
      text.append(" - ").append(c.payer.name);
      texts.push_back(std::move(text));
    }
    int previous = -1, loaded = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const std::string& id = r.slots[static_cast<std::size_t>(candidates[i].slot)].payerId;
      const std::string seq = PayerSeqOf(candidates[i].slot);
      bool alike = false;
      // Compares the texts without suffixes; in items, the suffix already put on the first of two
      // equal texts would hide the match from the second.
      for (std::size_t j = 0; j < texts.size(); ++j) alike = alike || (j != i && texts[j] == texts[i]);
      out.items[i] = texts[i];
      if (alike) out.items[i].append(kPayerSuffixes[candidates[i].slot]);
      if (previous < 0 && !r.previousId.empty() && id == r.previousId && seq == r.previousSeq)
        previous = static_cast<int>(i);
      if (loaded < 0 && !r.loadedId.empty() && id == r.loadedId && seq == r.loadedSeq) loaded = static_cast<int>(i);
    }
    if (!r.interactive) {
      chosen = loaded >= 0 ? static_cast<std::size_t>(loaded) : 0;
    } else if (r.chosenBefore && previous >= 0) {
      chosen = static_cast<std::size_t>(previous);
    } else {
      out.asked = true;
      // The answer indexes candidates, not slots: with slots 0 and 2 matching, answer 1 means slot
      // 2. A missing dialog function counts as a cancel.
      const int pick =
          r.select ? r.select(out.items[0], out.items[1], out.items[2], previous >= 0 ? previous : loaded) : -1;
      if (pick < 0 || pick >= static_cast<int>(candidates.size())) {
        out.cancelled = true;
        return out;
      }
      out.userChose = true;
      chosen = static_cast<std::size_t>(pick);
    }
  }
  const Candidate& c = candidates[chosen];
  const PayerSlotInput& s = r.slots[static_cast<std::size_t>(c.slot)];
  out.slot = c.slot;
  out.name = c.payer.name;
  // The same id, sequence and LOB as loaded keep the stored media; a change in one of them takes
  // the payer file's.
  if (s.payerId != r.loadedId || PayerSeqOf(c.slot) != r.loadedSeq || lob != Trimmed(r.loadedLob))
    out.media = NormalisedMedia(c.payer.media);
  // Done last, so that a LOB off the list stays paper whatever the payer file says.
  if (PaperLob(r)) out.media = std::string(1, 'P');
  return out;
}

std::function<std::optional<FoundPayer>(const std::string& id, const std::string& lob)> PayerFileRetrieval(
    bool institutional) {
  return [institutional](const std::string& id, const std::string& lob) -> std::optional<FoundPayer> {
    reference::parties::TPayerSelection p;
    if (!reference::parties::RetrievePayer(id, lob, institutional, !institutional, p)) return std::nullopt;
    return FoundPayer{p.Description, p.Media};
  };
}

}  // namespace claims::save
