#include "shell/osnSessionRepair.h"

#include "platform/DebugLog.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/NativeFiles.h"
#include "platform/Resources.h"
#include "session/Globals.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>

const QString osnSessionRepair::MismatchMessage =
    "The Header does not match the Segments. Program will try to fix this and save it. "
    "Please just over-write the existing file.";

const QString osnSessionRepair::SavedMessage =
    "*** PROGRAM WILL NOW CLOSE ***\n\n"
    "The new file SHOULD now be ok when you open it.\n\n"
    "There is also a chance that the file still needs more repair and this same error will come up again.\n"
    "Just keep repeating this process until it opens properly.";

const QString osnSessionRepair::NotSavedMessage =
    "*** PROGRAM WILL NOW CLOSE ***\n\n"
    "You did not save the file, so if you try to open the same file this same error will come up again.\n"
    "If you repeat the process and save the file it will eventually open properly.";

osnSessionRepair::osnSessionRepair(Hooks hooks) : hooks_(std::move(hooks)) {}

osnSessionRepair::~osnSessionRepair() {
  if (installed_) osnSession::SetRepairHandler({});
}

void osnSessionRepair::Install() {
  osnSession::SetRepairHandler([this] { Request(); });
  installed_ = true;
}

void osnSessionRepair::Request() {
  if (requested_) return;
  requested_ = true;
  // The read that found the damage may sit inside a table fill or a paint; the
  // repair shows dialogs and ends the program, so it starts from the event loop.
  QTimer::singleShot(0, &queue_, [this] { FixAndReload(); });
}

void osnSessionRepair::FixAndReload() {
  if (ran_) return;
  ran_ = true;
  const SessionPtr s = Globals::CurSession;
  if (!s || !s->Header) {
    Platform::DebugLog("Repair skipped: no session is open.");
    return;
  }
  if (hooks_.Settle) hooks_.Settle();
  // One step to the segments the image holds whole, never fewer than one less
  // than promised, so each repair makes progress however the damage lies.
  const quint16 count = s->Header->Value(osnHeader::SegCount);
  if (count > 0)
    s->Header->SetValue(osnHeader::SegCount, static_cast<quint16>(std::min<qint64>(s->WholeSegments(), count - 1)));

  Platform::Dialogs& dialogs = Platform::dialogs();
  dialogs.Message(MismatchMessage);
  QByteArray reopen;  // the file's own name, which need not be text
  if (hooks_.Save && hooks_.Save()) {
    dialogs.Message(SavedMessage);
    reopen = s->FilePath;
  } else {
    dialogs.Message(NotSavedMessage);
    reopen = QFile::encodeName(Platform::ResourcePath("new.osn"));
  }
  if (Platform::FactsOf(reopen))
    Platform::launcher().StartDetached(QCoreApplication::applicationFilePath(), {Platform::PathArgument(reopen)});
  if (hooks_.Quit) hooks_.Quit(0);
}
