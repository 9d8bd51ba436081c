#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The editor's menus and items, each known by its name. Built once, on first use;
// a window shows them through a menu bar widget of its own.
class MainMenuBar : public QObject {
  Q_OBJECT
 public:
  static MainMenuBar& Instance();

  // The item or menu (its menu action) with the given name; null when none.
  QAction* Item(const QString& name) const;
  QMenu* Menu(const QString& name) const;
  const QList<QMenu*>& Menus() const { return menus_; }
  // A menu bar widget showing the menus, for a window.
  QMenuBar* CreateMenuBarWidget(QWidget* parent) const;

  // Captions of the Tools menu's device-browser item: while a device is known (the
  // item as built), and while none is.
  static constexpr const char* ToolsBrowserCaption = "Oriven/Selvra Browser...";
  static constexpr const char* NoDeviceCaption = "No Oriven or Selvra Found";

 signals:
  // A menu is about to open: the window brings the items' enabled states up to date.
  void MenuAboutToShow();

 private:
  MainMenuBar();
  void Untitled0();
  void Untitled1();
  void Untitled2();
  QMenu* AddMenu(const QString& name, const QString& text);
  QAction* AddItem(const QString& menu, const QString& name, const QString& text, const QString& shortcut,
                   bool autoEnable);

  QList<QMenu*> menus_;
  QHash<QString, QAction*> items_;
  QHash<QString, QMenu*> menusByName_;
};
