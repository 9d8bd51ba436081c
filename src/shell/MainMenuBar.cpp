/*
 * Builds the editor's menus once, into a singleton. The constructor adds the File, Edit and Tools
 * menus in that order. Every item and every menu's own action is registered in items_ under its
 * name, and menus are also kept in menusByName_, so windows look them up by name. The QMenu
 * objects have no parent and are shared, so each window's CreateMenuBarWidget puts the same menus
 * into its own QMenuBar. Each menu's aboutToShow is forwarded as MenuAboutToShow, and AddItem
 * needs its menu to have been added first.
 */
#include "shell/MainMenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

MainMenuBar& MainMenuBar::Instance() {
  // A function-local static is created on the first call, and C++ makes that initialization happen
  // once even across threads.
  static MainMenuBar* bar = new MainMenuBar();  // lives until the program ends
  return *bar;
}

MainMenuBar::MainMenuBar() {
  Untitled0();
  Untitled1();
  Untitled2();
}

QMenu* MainMenuBar::AddMenu(const QString& name, const QString& text) {
  auto* menu = new QMenu(text);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  menus_.append(menu);
  menusByName_.insert(name, menu);
  // The menu's action shares the menu's name, so Item(name) returns it as well as Menu(name)
  // returning the menu.
  items_.insert(name, menu->menuAction());
  connect(menu, &QMenu::aboutToShow, this, &MainMenuBar::MenuAboutToShow);
  return menu;
}

QAction* MainMenuBar::AddItem(const QString& menuName, const QString& name, const QString& text,
                              const QString& shortcut, bool autoEnable) {
  // menuName must be a name AddMenu has already registered, because the result is used without a
  // null check.
  QMenu* menu = menusByName_.value(menuName);
  QAction* item = nullptr;
  // A "-" text adds a separator, and for it the shortcut and autoEnable are ignored.
  if (text == "-") {
    item = menu->addSeparator();
  } else {
    item = menu->addAction(text);
    // "Cmd+X" is the platform's command modifier with the key: Ctrl here.
    if (!shortcut.isEmpty()) {
      QString keys = shortcut;
      // For example, "Cmd+BACKSPACE" becomes "Ctrl+Backspace" before it is parsed in portable text
      // form.
      keys.replace("Cmd+", "Ctrl+");
      keys.replace("BACKSPACE", "Backspace");
      item->setShortcut(QKeySequence(keys, QKeySequence::PortableText));
      // The program's one menu bar serves all its windows, as a desktop's global
      // menu bar does: its keys reach their commands from the detail window too,
      // unless the focused field claims them (a text field's Undo, Copy, Paste).
      item->setShortcutContext(Qt::ApplicationShortcut);
    }
    // An item built with autoEnable false stays disabled until the window enables it.
    item->setEnabled(autoEnable);
  }
  item->setObjectName(name);
  // A repeated name replaces the earlier entry, because QHash::insert overwrites.
  items_.insert(name, item);
  return item;
}

void MainMenuBar::Untitled0() {
  AddMenu("FileMenu", "&File");
  AddItem("FileMenu", "FileNew", "New", "Cmd+N", true);
  AddItem("FileMenu", "FileOpen", "&Open", "Cmd+O", true);
  AddItem("FileMenu", "FileSave", "&Save", "Cmd+S", true);
  AddItem("FileMenu", "FileSeparator1", "-", "", true);
  QAction* quit = AddItem("FileMenu", "FileQuit", "&Quit", "Cmd+Q", true);
  // The quit role lets Qt place the item where the platform keeps its quit command.
  quit->setMenuRole(QAction::QuitRole);
}

void MainMenuBar::Untitled1() {
  AddMenu("EditMenu", "&Edit");
  AddItem("EditMenu", "EditUndo", "&Undo", "Cmd+Z", false);
  AddItem("EditMenu", "EditSeparator1", "-", "", true);
  AddItem("EditMenu", "EditCut", "Cu&t", "Cmd+X", false);
  AddItem("EditMenu", "EditCopy", "&Copy", "Cmd+C", true);
  AddItem("EditMenu", "EditPaste", "&Paste", "Cmd+V", false);
  AddItem("EditMenu", "EditAdd", "Add Segment", "Cmd+I", true);
  AddItem("EditMenu", "EditClear", "&Delete", "Cmd+BACKSPACE", false);
  AddItem("EditMenu", "EditSeparator2", "-", "", true);
  AddItem("EditMenu", "EditSelectAll", "Select &All", "Cmd+A", true);
}

void MainMenuBar::Untitled2() {
  AddMenu("ToolsMenu", "Tools");
  // The item starts with the caption used while a device is known.
  AddItem("ToolsMenu", "ToolsBrowser", ToolsBrowserCaption, "", true);
  AddItem("ToolsMenu", "UntitledSeparator", "-", "", true);
  AddItem("ToolsMenu", "ToolsUpdate", "Update Firmware", "", true);
}

// An unknown name yields null.
QAction* MainMenuBar::Item(const QString& name) const { return items_.value(name); }
QMenu* MainMenuBar::Menu(const QString& name) const { return menusByName_.value(name); }

QMenuBar* MainMenuBar::CreateMenuBarWidget(QWidget* parent) const {
  auto* bar = new QMenuBar(parent);
  bar->setObjectName("MainMenuBar");
  for (QMenu* menu : menus_) bar->addMenu(menu);
  return bar;
}
