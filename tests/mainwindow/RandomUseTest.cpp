// The real main window used at random: cells edited, rows added, deleted, split,
// dragged and pasted over, the session length stepped, colour choices made, Undo
// and New, while the segment detail window is opened, moved, edited and left open
// across the commands. The detail window hears that it lost the focus only after
// each command, as on X. After every step no byte of the session may differ from
// before the step but those of the fields the user changed in it and those a
// rebuild owns (the count, the session length, the first segment's time of 0);
// and what the user typed in a cell or changed in the window, once committed, is
// what the session stores, in the segment it was made for, wherever the command
// that committed it moved that segment.
//
// A run is bounded: a fixed list of seeds and steps. LUMA_RANDOM_SEED=n runs seed n
// alone, LUMA_RANDOM_STEPS=n takes n steps a seed.
#include "grid/CustomCell.h"
#include "grid/GridFixture.h"
#include "mainwindow/TimeControl.h"
#include "platform/Resources.h"
#include "segwindow/BevelButton.h"
#include "segwindow/Navigator.h"
#include "segwindow/PopUpControl.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SpinControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <random>

namespace {
constexpr int kFirstSegByte = 12, kSegBytes = 24, kFields = 20;
constexpr quint32 kAllFields = (1u << kFields) - 1;

// The session as the test expects it: each segment's bytes, the fields that the
// step now running may change and the texts the user's edits committed in it must
// show; the colour words of the header.
struct Model {
  struct Segment {
    QByteArray bytes;
    quint32 mayChange = 0;
    std::map<int, QString> mustShow;  // field -> text of its stored value
  };
  std::vector<Segment> segments;
  quint16 words[6] = {};

  static Model Of(const QByteArray& raw) {
    Model m;
    for (int w = 0; w < 6; ++w) m.words[w] = quint16(quint8(raw[2 * w]) | quint8(raw[2 * w + 1]) << 8);
    for (qsizetype at = kFirstSegByte; at + kSegBytes <= raw.size(); at += kSegBytes)
      m.segments.push_back({raw.mid(at, kSegBytes), 0, {}});
    return m;
  }
};

int FieldValue(const QByteArray& seg, int field) {
  return osnSegment::ValueAt(reinterpret_cast<const uchar*>(seg.constData()), quint8(field));
}

// What differs between the expected session and raw where it may not.
std::string Unexpected(const Model& m, const QByteArray& raw) {
  const Model now = Model::Of(raw);
  QStringList out;
  if (raw.size() != kFirstSegByte + qsizetype(m.segments.size()) * kSegBytes)
    out << QString("length %1 for %2 segments").arg(raw.size()).arg(m.segments.size());
  if (now.words[0] != m.segments.size()) out << QString("count %1").arg(now.words[0]);
  for (int w : {1, 3, 4, 5})
    if (now.words[w] != m.words[w]) out << QString("header word %1: %2, not %3").arg(w).arg(now.words[w]).arg(m.words[w]);
  for (size_t i = 0; i < std::min(m.segments.size(), now.segments.size()); ++i)
    for (int f = 0; f < kFields; ++f) {
      if ((m.segments[i].mayChange >> f) & 1u || (i == 0 && f == SegTime)) continue;
      const int was = FieldValue(m.segments[i].bytes, f), is = FieldValue(now.segments[i].bytes, f);
      if (was != is) out << QString("segment %1 field %2: %3, not %4").arg(i).arg(f).arg(is).arg(was);
    }
  // The first segment's time is the rebuild's.
  for (size_t i = 0; i < std::min(m.segments.size(), now.segments.size()); ++i)
    for (const auto& [f, text] : m.segments[i].mustShow) {
      const QString is = osnSegment::TextOf(quint8(f), quint16(FieldValue(now.segments[i].bytes, f)));
      if (!(i == 0 && f == SegTime) && is != text)
        out << QString("segment %1 field %2 shows %3, not the %4 the user gave it").arg(i).arg(f).arg(is, text);
    }
  return out.join("; ").toStdString();
}

class RandomUse : public GridTest {
 protected:
  void TearDown() override {
    if (SegWindow* w = SegWindow::Existing()) delete w;
    GridTest::TearDown();
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool Chance(int percent) { return Pick(100) < percent; }

  // A version-2 session of a few segments of random bytes: percents between whole
  // ones, waveforms and colour sets without a name.
  QByteArray RandomSession() {
    const int n = 2 + Pick(5);
    QByteArray img = Words({unsigned(n), 7, 0, 2, unsigned(Pick(4)), unsigned(Pick(6))});
    for (int i = 0; i < n; ++i) {
      QByteArray seg(kSegBytes, '\0');
      for (char& b : seg) b = char(Pick(256));
      auto* p = reinterpret_cast<uchar*>(seg.data());
      for (int f = SWave; f <= SModPW; ++f)
        if (osnSegment::IsWaveField(quint8(f))) osnSegment::PutAt(p, quint8(f), quint16(Pick(9)));
      osnSegment::PutAt(p, SegCS, quint16(Pick(24)));
      for (int f = SegTime; f <= PitchR; ++f) osnSegment::PutAt(p, quint8(f), quint16(Pick(60000)));
      img += seg;
    }
    return img;
  }

  QString RandomText(int field) {
    if (osnSegment::IsHundredthsField(quint8(field))) return QString::number(Pick(65536) / 100.0, 'f', 2);
    return QString::number(Pick(101)) + "%";
  }

  QPoint RowNumber(int row) { return CellCentre(row, 0); }
  void SelectRow(int row) { QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, RowNumber(row)); }
  int Rows() { return table().ListCount(); }
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (int r = 0; r < Rows(); ++r)
      if (table().Selected(r)) rows.push_back(r);
    return rows;
  }

  // What each control of the window shows right after a load.
  static QString Shown(QWidget* c) {
    if (auto* spin = qobject_cast<SpinControl*>(c)) return spin->SpinText()->text();
    return QString::number(qobject_cast<PopUpControl*>(c)->currentIndex());
  }
  void NoteLoad(SegWindow* w) {
    loaded.clear();
    for (const QPointer<QWidget>& c : w->Ctrls)
      if (c) loaded.insert(c, Shown(c));
  }

  // Before a commit: the window's edits not yet committed, the fields changed on
  // its row, may change, and must then show what the user gave them; so may the
  // time of the row that is first now, which a rebuild sets to 0 before a command
  // may move the row elsewhere.
  void CommitPending() {
    if (!model.segments.empty()) model.segments[0].mayChange |= 1u << SegTime;
    if (pendingRow >= 0 && pendingRow < int(model.segments.size())) {
      Model::Segment& seg = model.segments[size_t(pendingRow)];
      seg.mayChange |= pending;
      for (const auto& [f, text] : pendingTexts) seg.mustShow[f] = text;
    }
    pending = 0;
    pendingTexts.clear();
  }
  // A command of the main window: the window commits first, then the loss of the
  // focus reaches it once the command has run.
  template <class F>
  void Command(F&& command) {
    QPointer<SegWindow> w = SegWindow::Existing();
    CommitPending();
    pendingRow = -1;
    window->EnableItems();  // as the menu bar does when a menu opens
    command();
    if (w) {
      QEvent e(QEvent::WindowDeactivate);
      QApplication::sendEvent(w, &e);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // One random step; returns what it did.
  QString Step() {
    SegWindow* w = SegWindow::Existing();
    const int rows = Rows();
    switch (Pick(14)) {
      case 0:
      case 1: {  // a double-click on a row's number opens (or moves) the window, which is then moved
        if (rows == 0) return "nothing";
        const int row = Pick(rows);
        CommitPending();
        SelectRow(row);
        QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, RowNumber(row));
        SegWindow* opened = SegWindow::Existing();
        EXPECT_TRUE(opened);
        if (!opened) return "no window";
        opened->move(Pick(800), Pick(600));
        NoteLoad(opened);
        pendingRow = row;
        return QString("window on row %1").arg(row);
      }
      case 2:
      case 3: {  // a field changed in the window, not committed
        if (!w || pendingRow < 0) return "nothing";
        std::vector<QWidget*> shown;
        for (const QPointer<QWidget>& c : w->Ctrls)
          if (c && c->isVisible()) shown.push_back(c);
        if (shown.empty()) return "nothing";
        QWidget* c = shown[size_t(Pick(int(shown.size())))];
        // A value other than the one shown and the one loaded: the change is real.
        const auto isNew = [&](const QString& value) { return value != Shown(c) && value != loaded.value(c); };
        if (auto* spin = qobject_cast<SpinControl*>(c)) {
          if (spin->Field == SegTime && pendingRow == 0) return "nothing";
          QString text;
          do text = RandomText(spin->Field);
          while (!isNew(text));
          spin->SpinText()->setText(text);
          pending |= 1u << spin->Field;
          pendingTexts[spin->Field] = text;
          return QString("window field %1 = %2").arg(spin->Field).arg(text);
        }
        auto* list = qobject_cast<PopUpControl*>(c);
        if (list->count() < 3) return "nothing";
        int index;
        do index = Pick(list->count());
        while (!isNew(QString::number(index)));
        list->setCurrentIndex(index);
        emit list->activated(index);
        pending |= 1u << list->Field;
        pendingTexts[list->Field] = osnSegment::TextOf(quint8(list->Field), quint16(index));
        return QString("window list %1 = %2").arg(list->Field).arg(index);
      }
      case 4: {  // the window's navigator, or its close box
        if (!w || pendingRow < 0) return "nothing";
        if (Chance(30)) {
          CommitPending();
          w->close();
          QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          pendingRow = -1;
          return "window closed";
        }
        const int to = Chance(50) ? pendingRow + 1 : pendingRow - 1;
        if (to < 0 || to >= rows) return "window stays";
        CommitPending();
        (to > pendingRow ? w->SegNavigator()->NextButton() : w->SegNavigator()->PrevButton())->click();
        NoteLoad(w);
        pendingRow = to;
        return QString("window to row %1").arg(to);
      }
      case 5: {  // a numeric cell typed in the table and committed with Return
        if (rows == 0) return "nothing";
        const int row = Pick(rows);
        int column = 1 + Pick(table().ColumnCount() - 1);
        const int field = table().ColumnSettings[size_t(column)].Field;
        if (table().ColumnSettings[size_t(column)].Type != NumericColumn || table().WidthActual(column) == 0 ||
            (row == 0 && field == SegTime))
          return "nothing";
        const QString text = RandomText(field);
        Command([&] {
          QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, CellCentre(row, column));
          if (!table().CC->isVisible()) return;
          QTest::keyClicks(table().CC->SpinTextField(), text);
          model.segments[size_t(row)].mayChange |= 1u << field;
          model.segments[size_t(row)].mustShow[field] = text;
          // Return commits and opens the editor on the next row, left open.
          QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
        });
        return QString("cell %1,%2 = %3").arg(row).arg(column).arg(text);
      }
      case 6: {  // Edit > Delete of a selected row
        if (rows < 2) return "nothing";
        const int row = Pick(rows);
        Command([&] {
          SelectRow(row);
          const std::vector<int> selected = SelectedRows();
          for (auto r = selected.rbegin(); r != selected.rend(); ++r) model.segments.erase(model.segments.begin() + *r);
          MainWindow::MenuItem("EditClear")->trigger();
        });
        return QString("delete row %1").arg(row);
      }
      case 7: {  // Edit > Add
        if (rows == 0 || rows > 12) return "nothing";
        Command([&] {
          model.segments.push_back(model.segments.back());
          MainWindow::MenuItem("EditAdd")->trigger();
        });
        return "add";
      }
      case 8: {  // Split of a selected row: the first half is new, the second half keeps all but its time
        if (rows < 2 || rows > 12) return "nothing";
        const int row = 1 + Pick(rows - 1);
        Command([&] {
          SelectRow(row);
          model.segments[size_t(row)].mayChange |= 1u << SegTime;
          model.segments[size_t(row)].mustShow.erase(SegTime);
          model.segments.insert(model.segments.begin() + row, {QByteArray(kSegBytes, '\0'), kAllFields, {}});
          window->SplitButton()->click();
        });
        return QString("split row %1").arg(row);
      }
      case 9: {  // a row's number dragged to another place, copied with Ctrl
        if (rows < 2) return "nothing";
        const int from = Pick(rows), before = Pick(rows + 1);
        const bool copy = Chance(30) && rows < 12;
        Command([&] {
          SelectRow(from);
          const Model::Segment moved = model.segments[size_t(from)];
          model.segments.erase(model.segments.begin() + from);
          model.segments.insert(model.segments.begin() + (before > from ? before - 1 : before), moved);
          if (copy) model.segments.insert(model.segments.begin() + from, moved);
          DragRows(from, before, copy ? Qt::ControlModifier : Qt::NoModifier);
        });
        return QString("drag row %1 before %2%3").arg(from).arg(before).arg(copy ? " (copy)" : "");
      }
      case 10: {  // Paste over a selected row: its own texts, one or two fields changed
        if (rows == 0) return "nothing";
        const int row = Pick(rows);
        Command([&] {
          SelectRow(row);
          // The row's texts as the table shows them before the window commits: what
          // the window gave the row is written over.
          model.segments[size_t(row)].mustShow.clear();
          QStringList line;
          for (const QString& text : table().TableModel().Row(row)) line << text;
          line = line.mid(0, table().ColumnCount());
          for (int k = 1 + Pick(2); k > 0; --k) {
            const int column = 1 + Pick(table().ColumnCount() - 1);
            const int field = table().ColumnSettings[size_t(column)].Field;
            if (table().ColumnSettings[size_t(column)].Type != NumericColumn) continue;
            line[column] = RandomText(field);
            model.segments[size_t(row)].mayChange |= 1u << field;
            model.segments[size_t(row)].mustShow[field] = line[column];
          }
          QApplication::clipboard()->setText(line.join('\t'));
          window->EnableItems();
          MainWindow::MenuItem("EditPaste")->trigger();
        });
        return QString("paste over row %1").arg(row);
      }
      case 11: {  // the session length a step up or down: every time may change
        const bool up = Chance(50);
        Command([&] {
          for (Model::Segment& s : model.segments) {
            s.mayChange |= 1u << SegTime;
            s.mustShow.erase(SegTime);
          }
          up ? window->SessTime()->TimeUpDown_Up() : window->SessTime()->TimeUpDown_Down();
        });
        return up ? "length up" : "length down";
      }
      case 12: {  // a colour mode or global colour set chosen
        const bool mode = Chance(50);
        QComboBox* popup = mode ? window->CCMPopup() : window->GCSPopup();
        const int index = Pick(popup->count());
        Command([&] {
          model.words[mode ? 4 : 5] = quint16(index);
          popup->setCurrentIndex(index);
          emit popup->activated(index);
        });
        return QString("%1 %2").arg(mode ? "colour mode" : "colour set").arg(index);
      }
      default: {  // Undo, or now and then New
        if (Chance(15)) {
          dialogs.answers = {Platform::Dialogs::Answer::No};
          Command([&] { MainWindow::MenuItem("FileNew")->trigger(); });
          QFile templ(Platform::ResourcePath("new.osn"));
          EXPECT_TRUE(templ.open(QIODevice::ReadOnly));
          EXPECT_EQ(Globals::CurSession->Raw, templ.readAll()) << "File > New after " << History();
          EXPECT_FALSE(window->ContentsChanged()) << "File > New after " << History();
          model = Model::Of(Globals::CurSession->Raw);
          return "new";
        }
        if (osnSession::UndoBuffer.empty()) return "nothing";
        // The window's edit is the newest step when it has one; Undo takes that back.
        const QByteArray expected = w && pending ? Globals::CurSession->Raw : osnSession::UndoBuffer.back()->Raw;
        Command([&] { MainWindow::MenuItem("EditUndo")->trigger(); });
        EXPECT_EQ(Globals::CurSession->Raw, expected) << "Undo after " << History();
        model = Model::Of(Globals::CurSession->Raw);
        return "undo";
      }
    }
  }

  void Run(unsigned seed, int steps) {
    rng.seed(seed);
    dialogs.answers = {Platform::Dialogs::Answer::No};
    if (SegWindow* w = SegWindow::Existing()) delete w;
    Open(WriteFile("random.osn", RandomSession()));
    ASSERT_TRUE(Globals::CurSession);
    model = Model::Of(Globals::CurSession->Raw);
    pending = 0;
    pendingTexts.clear();
    pendingRow = -1;
    history.clear();
    for (int i = 0; i < steps; ++i) {
      history << Step();
      const std::string wrong = Unexpected(model, Globals::CurSession->Raw);
      ASSERT_EQ(wrong, "") << "seed " << seed << ", steps: " << History();
      model = Model::Of(Globals::CurSession->Raw);
      // What the window has not committed stays allowed to change at its commit.
    }
  }

  std::string History() const { return history.join(" | ").toStdString(); }

  std::mt19937 rng;
  QStringList history;  // the steps of this run so far
  QHash<QWidget*, QString> loaded;  // what the window's controls showed after its last load
  Model model;
  quint32 pending = 0;  // fields changed in the window since its load
  std::map<int, QString> pendingTexts;  // and the texts of the values they were given
  int pendingRow = -1;  // the row the window has loaded; -1 when it is closed
};
}  // namespace

TEST_F(RandomUse, NoStepChangesAByteTheUserDidNotChange) {
  const int steps = qEnvironmentVariableIsSet("LUMA_RANDOM_STEPS") ? qEnvironmentVariableIntValue("LUMA_RANDOM_STEPS") : 100;
  if (qEnvironmentVariableIsSet("LUMA_RANDOM_SEED")) {
    Run(unsigned(qEnvironmentVariableIntValue("LUMA_RANDOM_SEED")), steps);
    return;
  }
  for (unsigned seed = 1; seed <= 40 && !HasFatalFailure(); ++seed) Run(seed, steps);
}
