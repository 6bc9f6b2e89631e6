/*
 * Keeps one process-wide pointer, null until it is set, which the setter replaces and the getter
 * hands back.
 */
#include "reference/parties/hub/rules/hub_neighbours.h"

namespace reference::parties::hub {

namespace {
HubNeighbours*& neighbours() {
  static HubNeighbours* given = nullptr;
  return given;
}
}  // namespace

HubNeighbours* hubNeighbours() { return neighbours(); }
void SetHubNeighbours(HubNeighbours* given) { neighbours() = given; }

}  // namespace reference::parties::hub
