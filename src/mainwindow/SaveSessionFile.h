#pragma once

class osnSession;

// Where the main window's Save writes a session, and how. The save dialog offers
// the session's own file, also when text cannot name it or its folder (bytes that
// are not UTF-8), and taking the offer unchanged writes that very file: only while
// its name still stands for the file the session was opened from or last saved to,
// or for a regular file on the same volume. Otherwise nothing is written, the user
// is told why and asked again for a name. Any other name chosen is written as
// chosen; for a session from the device no link is followed there either.
// True when the image was written: s then names the file written (FilePath,
// FileId). False when the user cancelled or the write failed (and was reported).
bool SaveSessionFile(osnSession& s);
