// Taps on objects, as the driver's `tap` and the desktop's clicks deliver them: a
// button takes the tap as a click; any other object takes it through its
// collider, whose object's components hear OnTap().
#pragma once

namespace engine {

class GameObject;

// A tap on `go`. With a Button: its click runs when the button can take it
// (enabled, active in the hierarchy, interactable). Without one: an object active
// in the hierarchy with an enabled collider gets the tap. Returns whether the
// tap was taken.
bool TapObject(GameObject& go);

}  // namespace engine
