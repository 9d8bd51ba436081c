#pragma once

#include "session/osnSession.h"

// Where the main window's Save writes the current session. The save dialog offers
// the session's own file where its folder lies now (Platform::WhereNow), also when
// text cannot name it or its folder (bytes that are not UTF-8), and taking the offer
// unchanged writes that very file; a folder that cannot be found or shown is named as
// the reason before the dialog, which then asks in the home folder. Any other name is
// written as chosen. Which file that is, and what is
// refused, is Platform::SaveTo's (every save passes there). A refused save writes
// nothing: the user is told why and asked again for a name, once the session's
// device is gone in the home folder. What is written is the session current once
// the dialog is answered (a detail window that closed while the dialog was up has
// rebuilt it). Returns that session, which then names the file written (FilePath,
// FileId); nothing when the user cancelled or the write failed (and was reported).
SessionPtr SaveSessionFile();
