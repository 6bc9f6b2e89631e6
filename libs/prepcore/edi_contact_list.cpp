/*
 * Builds the contact list in up to three stages: a receiver preparation that rewrites the stored
 * contacts, the gathering of entries by kind, and a receiver order. Gathering puts e-mail and
 * other kinds first, then telephones with extensions, then faxes. The first stage changes the
 * input itself, so a second call with it starts from those results.
 */
#include "libs/prepcore/edi_contact_list.h"

#include <algorithm>
#include <vector>

#include "common/flatfile/text_fields.h"

namespace prepcore {

namespace {

std::string trimmed(const std::string& text) { return common::flatfile::KeepPrintableText(text); }

bool isEmpty(const TEdiContactInfo& contact) { return trimmed(contact.Number).empty() && trimmed(contact.Qualifier).empty(); }

bool anyQualifier(const std::array<TEdiContactInfo, 3>& contacts, const std::string& qualifier) {
  return std::any_of(contacts.begin(), contacts.end(),
                     [&](const TEdiContactInfo& c) { return trimmed(c.Qualifier) == qualifier; });
}

void prepareForReceiver(EdiContactInput& in, const std::string& special) {
  auto& c = in.Contacts;
  if (in.ClearSpecialContacts) {
    for (auto& contact : c)
      if (trimmed(contact.Qualifier) == special) contact = {};
    // The swaps close the gaps and keep the order: blank, B, C becomes B, blank, C and then B, C,
    // blank.
    if (isEmpty(c[0])) {
      if (!isEmpty(c[1])) std::swap(c[0], c[1]);
      else std::swap(c[0], c[2]);
    }
    if (isEmpty(c[1])) std::swap(c[1], c[2]);
    // From ordinal 2 the emptied Vendor also turns off the insertion below.
    in.Vendor = in.AnsiVersionOrdinal <= 1 ? "V08888" : "";
  }
  if (!anyQualifier(c, special) && !trimmed(in.Vendor).empty()) {
    // The third stored contact drops out to make room for the vendor in front.
    c[2] = c[1];
    c[1] = {common::flatfile::PadOrCutText(c[0].Number, 254), c[0].Qualifier};
    c[2].Number = common::flatfile::PadOrCutText(c[2].Number, 254);
    c[0] = {in.Vendor, special};
  }
}

}  // namespace

std::string SpecialContactQualifier(const EdiContactInput& input) {
  if (input.AnsiVersionOrdinal >= 2) return "EM";
  return input.SpecialIsEmailBefore5010 ? "EM" : "ED";
}

EdiContactList BuildEdiContactList(EdiContactInput& in) {
  const std::string special = SpecialContactQualifier(in);
  // An "EM" entry put in here keeps the separate e-mail address out of the list.
  if (in.PrepareContacts) prepareForReceiver(in, special);

  EdiContactList list{};
  std::size_t n = 0;
  const auto add = [&](std::string number, std::string qualifier) {
    if (n < list.size()) list[n++] = {std::move(number), std::move(qualifier)};
  };
  const auto lastQualifier = [&] { return n == 0 ? std::string() : list[n - 1].Qualifier; };

  if (!in.SuppressDiscreteEmail && !trimmed(in.Email).empty() && !anyQualifier(in.Contacts, "EM"))
    add(trimmed(in.Email), "EM");
  for (const auto& c : in.Contacts) {
    const std::string q = trimmed(c.Qualifier);
    if (q.empty() || q == "TE" || q == "EX" || q == "FX") continue;
    if (q == "ED" && in.AnsiVersionOrdinal >= 2) continue;
    add(c.Number, q);
  }
  if (!trimmed(in.Phone).empty()) add(trimmed(in.Phone), "TE");
  for (const auto& c : in.Contacts) {
    const std::string q = trimmed(c.Qualifier);
    // An extension counts only right behind a telephone: with Phone filled, a first contact "EX"
    // joins that number, and a second "EX" in a row is dropped.
    if (q == "TE" || (q == "EX" && lastQualifier() == "TE")) add(c.Number, q);
  }
  if (!trimmed(in.Fax).empty()) add(trimmed(in.Fax), "FX");
  for (const auto& c : in.Contacts)
    if (trimmed(c.Qualifier) == "FX") add(c.Number, "FX");
  // A telephone and its extension stay in one record of three.
  if (list[2].Qualifier == "TE" && list[3].Qualifier == "EX") {
    // Copied from the back, so that the pair moves intact from indexes 2 and 3 to 3 and 4, within
    // the second three.
    list[5] = list[4];
    list[4] = list[3];
    list[3] = list[2];
    list[2] = {};
  }
  if (!in.ReceiverOrder) return list;

  std::vector<bool> used(list.size(), false);
  std::vector<TEdiContactInfo> ordered;
  const auto take = [&](auto matches) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!used[i] && !list[i].Qualifier.empty() && matches(list[i].Qualifier)) {
        used[i] = true;
        ordered.push_back(list[i]);
        return true;
      }
    return false;
  };
  // A successful take uses up its entry and ends the chain: a telephone, else a non-special entry,
  // else a placeholder. With "EM" special and nothing but an "EM" entry at ordinal 1, the "ED"
  // placeholder leads and "EM" follows.
  if (!take([](const std::string& q) { return q == "TE"; }) &&
      !take([&](const std::string& q) { return q != special; }) && in.AnsiVersionOrdinal <= 1)
    ordered.push_back({"PLACEHOLDER", special == "EM" ? "ED" : "EM"});
  take([&](const std::string& q) { return q == special; });
  // Each pass uses up one entry, so the loop ends; blank slots are skipped, which closes a gap
  // left above.
  while (take([](const std::string&) { return true; })) {
  }
  EdiContactList result{};
  for (std::size_t i = 0; i < ordered.size() && i < result.size(); ++i) result[i] = ordered[i];
  return result;
}

}  // namespace prepcore
