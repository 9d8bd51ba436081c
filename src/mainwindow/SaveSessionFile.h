#pragma once

#include "session/osnSession.h"

// Where the main window's Save writes the current session, and how. The save
// dialog offers the session's own file, also when text cannot name it or its folder
// (bytes that are not UTF-8), and taking the offer unchanged writes that very file:
// only while its name still stands for the file the session was opened from or last
// saved to, or for a regular file on the same volume. Otherwise nothing is written,
// the user is told why and asked again for a name. Any other name chosen is written
// as chosen; for a session from the device no link is followed there either.
// What is written is the session current once the dialog is answered (a detail
// window that closed while the dialog was up has rebuilt it). Returns that session,
// which then names the file written (FilePath, FileId); nothing when the user
// cancelled or the write failed (and was reported).
SessionPtr SaveSessionFile();
