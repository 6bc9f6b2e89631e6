/*
 * Keeps one flat list of handler entries, each tied to an event and to either an exact control
 * name or a row stem. Attaching appends to the list; Run walks it, gathers the matches into two
 * lists and calls them once the walk is over. Has applies the same match without calling anything.
 */
#include "claims/framework/claim_form_context.h"

#include <cctype>

namespace claims::framework {

void HandlerBinder::Attach(std::string_view control, ControlEvent event, Handler handler) {
  entries_.push_back(Entry{std::string(control), false, event, std::move(handler)});
}

void HandlerBinder::AttachRow(std::string_view stem, ControlEvent event, Handler handler) {
  entries_.push_back(Entry{std::string(stem), true, event, std::move(handler)});
}

void HandlerBinder::Take(std::string_view control, ControlEvent event, Handler handler) {
  // Only exact-name entries go; a row stem that also covers the control stays and still runs after
  // the new handler.
  std::erase_if(entries_, [&](const Entry& e) { return !e.row && e.event == event && e.name == control; });
  Attach(control, event, std::move(handler));
}

bool HandlerBinder::StemMatches(std::string_view stem, std::string_view control) {
  // The bare stem is refused here, so the digit loop sees at least one character.
  if (control.size() <= stem.size() || control.substr(0, stem.size()) != stem) return false;
  for (char c : control.substr(stem.size()))
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool HandlerBinder::Has(std::string_view control, ControlEvent event) const {
  for (const Entry& e : entries_)
    if (e.event == event && (e.row ? StemMatches(e.name, control) : e.name == control)) return true;
  return false;
}

bool HandlerBinder::Run(std::string_view control, ControlEvent event) const {
  // Copies, so that a handler may attach others without invalidating the walk.
  std::vector<Handler> exact, rows;
  for (const Entry& e : entries_) {
    if (e.event != event) continue;
    if (!e.row && e.name == control) exact.push_back(e.handler);
    else if (e.row && StemMatches(e.name, control)) rows.push_back(e.handler);
  }
  for (const Handler& h : exact) h(control);
  for (const Handler& h : rows) h(control);
  return !exact.empty() || !rows.empty();
}

}  // namespace claims::framework
