// The flashing that shows a dialog's lookup fields (Alt+F2): each tick
// toggles the colour between the window colour and the blink colour;
// stopping runs one tick from the blink colour, which paints the window
// colour again. Colours in the Windows blue-green-red layout.
#pragma once

#include <cstdint>

namespace reference::codes {

class LookupFlash {
 public:
  static constexpr std::uint32_t kWindowColour = 0x80000005u;  // clWindow

  explicit LookupFlash(std::uint32_t blink) : blink_(blink) {}

  bool Running = false;
  std::uint32_t Colour = kWindowColour;

  void Start() { Running = true; }
  std::uint32_t Tick() { return Colour = Colour == kWindowColour ? blink_ : kWindowColour; }
  void Stop() {
    Running = false;
    Colour = blink_;
    Tick();
  }

 private:
  std::uint32_t blink_;
};

}  // namespace reference::codes
