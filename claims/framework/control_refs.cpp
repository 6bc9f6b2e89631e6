/*
 * Hands out one reference per control name; its pointer is the address of the stored name, so the
 * name can be read back from it.
 */
#include "claims/framework/control_refs.h"

namespace claims::framework {

edits::ControlRef ControlRefs::Ref(std::string_view name) {
  if (auto it = byName_.find(name); it != byName_.end()) return it->second;
  std::string& kept = names_.emplace_back(name);
  const edits::ControlRef ref(&kept);
  // The key views the kept string, not the argument, whose text may be gone after the call.
  byName_.emplace(kept, ref);
  ours_.insert(&kept);
  return ref;
}

std::string_view ControlRefs::Name(edits::ControlRef ref) const {
  if (!ours_.count(ref.get())) return {};
  return *static_cast<const std::string*>(ref.get());
}

}  // namespace claims::framework
