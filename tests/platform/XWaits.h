#pragma once

// How long the tests on a real X server wait, on a machine busy with other builds and
// tests beside them. A wait ends as soon as what it waits for holds: only a fault
// waits this long.

// For one thing the X server, a window manager or the program does in answer to the
// user or the desktop: a window shown, the focus moved, a key delivered, a manager up.
constexpr int kXWait = 60000;
// For a dialog that a test answers: one that has not been answered by then is closed,
// so that the test goes on to fail. Longer than the waits a test makes while the
// dialog is up.
constexpr int kXGiveUp = 2 * kXWait;
