#pragma once

class osnSession;

// Where the main window's Save writes a session, and how. The save dialog offers
// the session's own file, also when text cannot name it or its folder (bytes that
// are not UTF-8), and taking the offer unchanged writes that very file. Any other
// name chosen is written as chosen. True when the image was written: s then names
// the file written (FilePath). False when the user cancelled or the write failed
// (and was reported).
bool SaveSessionFile(osnSession& s);
