// The mouse, where a host has one: a press of the (left) button on a cell,
// or a turn of the wheel. A host passes each event among the key codes as
// one code above every key, so that events and keys keep their order.
#pragma once

#include <cstdint>

namespace vantor {

enum class MouseAction : uint8_t { Press, WheelUp, WheelDown };

struct MouseEvent {
  MouseAction action = MouseAction::Press;
  uint8_t column = 0, row = 0;  // 1-based, column first, on the 80x25 screen

  bool operator==(const MouseEvent&) const = default;
};

// What ReadKeyOrMouse gives for a mouse event, besides the PC key codes.
inline constexpr int kKeyMouse = -4;

// The code a host queues for an event, and back.
inline constexpr int kMouseCodeBase = 0x10000;
constexpr int MouseCode(MouseEvent e) {
  return kMouseCodeBase | static_cast<int>(e.action) << 14 | (e.row & 0x7F) << 7 | (e.column & 0x7F);
}
constexpr bool IsMouseCode(int code) { return code >= kMouseCodeBase; }
constexpr MouseEvent MouseOfCode(int code) {
  return MouseEvent{static_cast<MouseAction>((code >> 14) & 3), static_cast<uint8_t>(code & 0x7F),
                    static_cast<uint8_t>((code >> 7) & 0x7F)};
}

}  // namespace vantor
