#pragma once

// A window manager on the test's X server, started by the test with a configuration
// the test writes, and stopped when it goes.
#include "platform/XWaits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

enum class Desktop { Bare, Twm, TwmNoTitleFocus, OpenboxClick, OpenboxPointer, Xfwm4 };

inline const char* NameOf(Desktop d) {
  switch (d) {
    case Desktop::Bare: return "Bare";
    case Desktop::Twm: return "Twm";
    case Desktop::TwmNoTitleFocus: return "TwmNoTitleFocus";
    case Desktop::OpenboxClick: return "OpenboxClickToFocus";
    case Desktop::OpenboxPointer: return "OpenboxFocusFollowsMouse";
    case Desktop::Xfwm4: return "Xfwm4";
  }
  return "?";
}

class WindowManager {
 public:
  WindowManager(Desktop desktop, const QString& display, const QString& dir) {
    if (desktop == Desktop::Bare) return;
    display_ = display;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("LANG", "C");
    env.insert("LC_ALL", "C");
    // Whatever the manager keeps, it keeps under the test's folder.
    env.insert("HOME", dir);
    env.insert("XDG_CONFIG_HOME", dir + "/config");
    env.insert("XDG_CACHE_HOME", dir + "/cache");
    QString program;
    QStringList arguments;
    bool conventions = true;
    switch (desktop) {
      case Desktop::Twm:
      case Desktop::TwmNoTitleFocus: {
        program = "twm";
        conventions = false;
        // Windows placed where they ask (or anywhere), not by hand; fonts the server
        // has built in.
        QString rc = "NoGrabServer\nRandomPlacement\nUsePPosition \"on\"\nDecorateTransients\n";
        for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
          rc += QString("%1 \"fixed\"\n").arg(font);
        if (desktop == Desktop::TwmNoTitleFocus) rc += "NoTitleFocus\n";
        arguments = {"-f", Write(dir + "/twmrc", rc)};
        break;
      }
      case Desktop::OpenboxClick:
      case Desktop::OpenboxPointer: {
        program = "openbox";
        // Its own configuration (with its mouse bindings: a click focuses a window), the
        // focus following the mouse at once or not at all.
        QFile system("/etc/xdg/openbox/rc.xml");
        if (!system.open(QIODevice::ReadOnly)) {
          whyNot_ = "openbox's configuration /etc/xdg/openbox/rc.xml is missing";
          return;
        }
        QString rc = QString::fromUtf8(system.readAll());
        rc.replace(QRegularExpression("<followMouse>\\w+</followMouse>"),
                   desktop == Desktop::OpenboxPointer ? "<followMouse>yes</followMouse>" : "<followMouse>no</followMouse>");
        rc.replace(QRegularExpression("<focusDelay>\\d+</focusDelay>"), "<focusDelay>0</focusDelay>");
        arguments = {"--sm-disable", "--config-file", Write(dir + "/rc.xml", rc)};
        break;
      }
      case Desktop::Xfwm4: {
        // It keeps its settings through a settings service on a session bus: one of
        // the test's own.
        const QString bus = QStandardPaths::findExecutable("dbus-daemon");
        if (bus.isEmpty()) {
          whyNot_ = "xfwm4 needs a session bus, and dbus-daemon is not installed";
          return;
        }
        bus_.start(bus, {"--session", "--nofork", "--print-address=1"});
        QByteArray address;
        while (!address.contains('\n') && bus_.waitForReadyRead(kXWait)) address += bus_.readAllStandardOutput();
        if (!address.contains('\n')) {
          whyNot_ = "the session bus that xfwm4 needs did not start";
          return;
        }
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address.trimmed()));
        env.insert("NO_AT_BRIDGE", "1");
        program = "xfwm4";
        arguments = {"--compositor=off"};
        break;
      }
      case Desktop::Bare:
        break;
    }
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
      whyNot_ = program + " is not installed";
      return;
    }
    manager_.setProcessEnvironment(env);
    manager_.setProcessChannelMode(QProcess::MergedChannels);
    manager_.start(path, arguments);
    if (!manager_.waitForStarted(kXWait)) {
      whyNot_ = program + " could not be started";
      return;
    }
    // Up once a window of the test's own, mapped, is put into a frame of the manager's
    // (every one of these puts the windows it manages into frames of its own), and, where
    // it follows the desktop conventions, it has named its own window.
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, Root(c), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, probe);
    QElapsedTimer waited;
    waited.start();
    bool up = false;
    while (!up && waited.elapsed() < kXWait && manager_.state() == QProcess::Running) {
      xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
      up = tree && tree->parent != Root(c) && (!conventions || NamesItsWindow(c));
      std::free(tree);
      if (!up) QThread::msleep(50);
    }
    xcb_destroy_window(c, probe);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    if (!up)
      whyNot_ = program + " did not come up: " + QString::fromLocal8Bit(manager_.readAll()).trimmed().right(300);
  }
  ~WindowManager() {
    for (QProcess* p : {&manager_, &bus_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill();
      p->waitForFinished(2000);
    }
    // What a manager leaves on the root window would tell the programs that come
    // after it of a manager that is not there; the focus goes back to the pointer.
    if (display_.isEmpty()) return;
    xcb_connection_t* c = xcb_connect(display_.toLatin1().constData(), nullptr);
    for (const char* name : {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW"}) {
      xcb_intern_atom_reply_t* a =
          xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
      if (a && a->atom != XCB_NONE) xcb_delete_property(c, Root(c), a->atom);
      std::free(a);
    }
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Empty where the manager is up (or none was asked for); otherwise why not.
  const QString& WhyNot() const { return whyNot_; }

 private:
  static QString Write(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
    return path;
  }
  static xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
  static bool NamesItsWindow(xcb_connection_t* c) {
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    bool named = false;
    if (a && a->atom != XCB_NONE) {
      xcb_get_property_reply_t* p =
          xcb_get_property_reply(c, xcb_get_property(c, 0, Root(c), a->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      named = p && xcb_get_property_value_length(p) == 4;
      std::free(p);
    }
    std::free(a);
    return named;
  }

  QString display_;  // where a manager was started
  QProcess bus_;
  QProcess manager_;
  QString whyNot_;
};
