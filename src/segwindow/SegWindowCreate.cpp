// Builds the detail window's controls from their designed values, then attaches
// the window's handlers, control by control, so that no designed value runs one.
#include "segwindow/BevelButton.h"
#include "segwindow/Navigator.h"
#include "segwindow/PopUpControl.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SegWindowLayout.h"
#include "segwindow/SpinControl.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <vector>

namespace {
using SegWindowLayout::Kind;

// The window's handlers of control events, in the order they are attached.
struct Hook {
  // The designed name of the control this hook belongs to, matched against each control as it is
  // created.
  const char* control;
  // Connects one of the window's handlers to the control's signal; the control comes in as a
  // QWidget and is cast to its own type.
  void (*attach)(SegWindow& w, QWidget* control);
};

// Connects a list's index change to the handler and passes the list along; the window is the
// connection's context, so the connection ends when the window is destroyed.
template <void (SegWindow::*Handler)(PopUpControl*)>
void OnListChange(SegWindow& w, QWidget* c) {
  auto* list = qobject_cast<PopUpControl*>(c);
  QObject::connect(list, &QComboBox::currentIndexChanged, &w, [&w, list] { (w.*Handler)(list); });
}

template <void (SegWindow::*Handler)(SpinControl*)>
void OnSpinChange(SegWindow& w, QWidget* c) {
  auto* spin = qobject_cast<SpinControl*>(c);
  QObject::connect(spin, &SpinControl::Change, &w, [&w, spin] { (w.*Handler)(spin); });
}

// Two hooks share the navigator's name, so both its Change and its Update get connected. For each
// control, its hooks run in table order, after the control has been parented and placed.
const Hook kHooks[] = {
    {"PopupSWave", &OnListChange<&SegWindow::PopupSWave_Change>},
    {"PopupSModWave", &OnListChange<&SegWindow::PopupSModWave_Change>},
    {"SegNavigator",
     [](SegWindow& w, QWidget* c) {
       auto* nav = qobject_cast<Navigator*>(c);
       QObject::connect(nav, &Navigator::Change, &w, [&w, nav] { w.SegNavigator_Change(nav); });
     }},
    {"SegNavigator",
     [](SegWindow& w, QWidget* c) {
       auto* nav = qobject_cast<Navigator*>(c);
       QObject::connect(nav, &Navigator::Update, &w, [&w, nav] { w.SegNavigator_Update(nav); });
     }},
    {"PopupLModWave", &OnListChange<&SegWindow::PopupLModWave_Change>},
    {"SpinRed", &OnSpinChange<&SegWindow::SpinRed_Change>},
    {"SpinGreen", &OnSpinChange<&SegWindow::SpinGreen_Change>},
    {"SpinBlue", &OnSpinChange<&SegWindow::SpinBlue_Change>},
    {"ChooseColorButton",
     [](SegWindow& w, QWidget* c) {
       auto* button = qobject_cast<BevelButton*>(c);
       QObject::connect(button, &QAbstractButton::clicked, &w, [&w, button] { w.ChooseColorButton_Action(button); });
     }},
};

// Creates a control without a parent from its designed values; the caller names, parents and
// places it. A kind not listed here returns null.
QWidget* Make(const SegWindowLayout::Control& c) {
  switch (c.kind) {
    case Kind::GroupBox: {
      auto* g = new QGroupBox(c.text);
      QFont f = g->font();
      f.setBold(true);
      g->setFont(f);
      return g;
    }
    case Kind::Spin: {
      auto* s = new SpinControl();
      s->Type = c.type;
      s->Field = c.field;
      s->Label = c.text;
      return s;
    }
    case Kind::Label: {
      auto* l = new QLabel(c.text);
      l->setTextInteractionFlags(Qt::NoTextInteraction);
      return l;
    }
    case Kind::Popup: {
      auto* p = new PopUpControl();
      p->Field = c.field;
      p->Type = c.type;
      // The list has no rows yet, so row 0 selects nothing and the index is -1. Event_Open adds
      // the rows later with signals blocked, and no handler is attached at this point.
      p->SetListIndex(0);
      return p;
    }
    case Kind::Navigator: {
      auto* n = new Navigator();
      n->SetRow(0);  // no list yet: without effect
      return n;
    }
    case Kind::Bevel: {
      auto* b = new BevelButton();
      b->setText(c.text);
      // A near-white caption, drawn over the colour swatch with its dark edge.
      b->SetTextColor(QColor(254, 255, 254));
      return b;
    }
  }
  return nullptr;
}
}  // namespace

void SegWindow::_CreateControls0() {
  for (const SegWindowLayout::Control& c : SegWindowLayout::kControls) {
    QWidget* control = Make(c);
    control->setObjectName(c.name);
    controls_.insert(c.name, control);
    // Places are in window coordinates, also inside a group.
    QWidget* parent = c.parent ? controls_.value(c.parent) : this;
    control->setParent(parent);
    if (c.parent) {
      // The group's bold caption is the group's own: its controls keep plain text.
      QFont plain = control->font();
      plain.setBold(false);
      control->setFont(plain);
    }
    // Designed rectangles are in window coordinates, and subtracting the group's position makes
    // them relative to the group: a control at (30, 50) in a group at (10, 20) lands at (20, 30).
    control->setGeometry(c.rect.translated(c.parent ? -parent->pos() : QPoint()));
    control->setProperty("TabIndex", c.tabIndex);
    for (const Hook& h : kHooks)
      if (qstrcmp(h.control, c.name) == 0) h.attach(*this, control);
  }
  SetTabOrder();
}

// The keyboard focus walks the window's groups and the navigator by their tab
// indexes, and the controls inside each by theirs.
void SegWindow::SetTabOrder() {
  // Collects either the top-level controls (parent null) or the children of the named group,
  // sorted by tab index; stable_sort keeps equal indexes in layout order.
  auto byTab = [this](const char* parent) {
    std::vector<const SegWindowLayout::Control*> out;
    for (const SegWindowLayout::Control& c : SegWindowLayout::kControls)
      if ((parent == nullptr) == (c.parent == nullptr) && (!parent || qstrcmp(parent, c.parent) == 0))
        out.push_back(&c);
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->tabIndex < b->tabIndex; });
    return out;
  };
  std::vector<QWidget*> chain;
  auto addFocusable = [&](const SegWindowLayout::Control& c) {
    QWidget* w = controls_.value(c.name);
    // A spin is entered through its text field, and the navigator adds its five parts in the order
    // they stand on screen, so the chain lists the widgets that actually take the focus.
    if (auto* spin = qobject_cast<SpinControl*>(w)) {
      chain.push_back(spin->SpinText());
    } else if (auto* nav = qobject_cast<Navigator*>(w)) {
      for (QWidget* part : {static_cast<QWidget*>(nav->FirstButton()), static_cast<QWidget*>(nav->PrevButton()),
                            static_cast<QWidget*>(nav->NavText()), static_cast<QWidget*>(nav->NextButton()),
                            static_cast<QWidget*>(nav->LastButton())})
        chain.push_back(part);
    } else if (w->focusPolicy() != Qt::NoFocus) {
      chain.push_back(w);
    }
  };
  for (const SegWindowLayout::Control* top : byTab(nullptr)) {
    addFocusable(*top);
    for (const SegWindowLayout::Control* inner : byTab(top->name)) addFocusable(*inner);
  }
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}
