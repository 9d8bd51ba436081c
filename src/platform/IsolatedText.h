#pragma once

#include <string>

namespace Platform {

// A text from outside (a name of a file, a folder or a device's item, a path, a part of an
// address), in UTF-8, as it stands in a message: between a first-strong isolate (U+2068) and
// its pop (U+2069). It then takes its direction from its own first letter, the message sees
// it as one neutral character, and nothing in it (right-to-left letters, a right-to-left
// override) reaches beyond it. Its own isolate marks are matched within it, so that none of
// them ends the isolate early or outlives it, and a paragraph break in it (which ends every
// isolate) starts a new one. Only for showing: a name with these marks in it names no file.
// Plain C++, for every program and platform (Flashwell's Windows build too); the Qt side's
// messages reach it through MessageText.
std::string IsolatedUtf8(const std::string& text);

}  // namespace Platform
