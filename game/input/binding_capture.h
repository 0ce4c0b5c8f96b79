// Capturing a new binding on the controls page: the next input the player presses is bound to a slot.
#pragma once

#include <cstdint>

#include "game/settings/key_bindings.h"

// The capture's reference positions of the joystick's pedals axis (Y) and throttle axis (Z), 0 ... 255.
extern int32_t gCapturePedalsReference;
extern int32_t gCaptureThrottleReference;

// A capture begins: keys pressed before now are not bound (one still held is).
void startBindingCapture();
// Polls every device once and binds the slot to the input found, later devices overriding earlier ones:
// the lowest key down or pressed since the last poll (Escape keeps the binding and confirms it), the lowest mouse button down or
// pressed since the mouse's last read (then waits, for at most five seconds, until it is let go so the
// click does not act again), the lowest joystick button down, and for accelerate and brake an axis
// moved more than 100 from its reference
// (throttle axis: input 32, pedals axis: input 31, with their flags). `name` (kInputNameSize bytes) gets
// the bound input's name. False when input is not set up or nothing was pressed. A joystick that cannot
// be read counts as one with nothing pressed.
// `mouse` says how the mouse takes part: kCaptureReadsMouse reads the device as above; a page that reads
// the mouse itself (the menus' reader, which the capture must not rob of its clicks) gives the button
// clicked (0 ... 3) or kCaptureNoMouse.
constexpr int kCaptureReadsMouse = -2;
constexpr int kCaptureNoMouse = -1;
bool captureControlBinding(int slot, char* name, int mouse = kCaptureReadsMouse);

// Reads the joystick and takes its Y and Z positions as the capture's references; gives Y. Without a
// joystick (or an unreadable one) both references are 127 and so is the result.
int readJoystickAxes();
