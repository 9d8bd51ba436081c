#include "browser/BrowserLB.h"

#include "platform/DebugLog.h"
#include "platform/NativeFiles.h"
#include "platform/TrackLength.h"
#include "session/osnHeader.h"
#include "shell/OSNFIleTypes.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <unistd.h>

namespace {
constexpr int TagRole = Qt::UserRole;
constexpr int ListingRole = Qt::UserRole + 1;

// The order of rows by their text: letter case ignored, case deciding only a tie.
bool TextBefore(const QString& a, const QString& b) {
  const int c = a.compare(b, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

// A row ordered by its text in the sort column.
class Row : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? std::max(0, treeWidget()->sortColumn()) : 0;
    return TextBefore(text(column), other.text(column));
  }
};

// Cells with thin solid lines between the columns.
class GridLines : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(p, option, index);
    if (index.column() + 1 >= index.model()->columnCount()) return;
    p->save();
    p->setPen(option.palette.color(QPalette::Midlight));
    p->drawLine(option.rect.topRight(), option.rect.bottomRight());
    p->restore();
  }
};

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The session length header word of the session file open as file: its length in
// whole seconds.
double sessionLength(int file) {
  constexpr int at = 2 * osnHeader::SessLength;  // a little-endian word
  unsigned char word[2] = {};
  if (::pread(file, word, 2, at) != 2) return 0;
  return word[0] | (word[1] << 8);
}

// The most the window's thread adds rows at a time: a large folder's rows come in
// slices, with the event loop running between them.
constexpr qint64 kSliceMs = 8;
constexpr qsizetype kSliceRows = 4096;
}  // namespace

BrowserLB::BrowserLB(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(3);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setExpandsOnDoubleClick(false);
  setUniformRowHeights(true);
  setItemDelegate(new GridLines(this));
  header()->setStretchLastSection(false);
  header()->setSortIndicatorShown(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  connect(this, &QTreeWidget::itemExpanded, this, &BrowserLB::Event_ExpandRow);
  connect(this, &QTreeWidget::itemCollapsed, this, &BrowserLB::Event_CollapseRow);
  // One slice a turn of the event loop, timers and painting in between.
  slicer_.setInterval(0);
  connect(&slicer_, &QTimer::timeout, this, &BrowserLB::AddSlice);
  // A click on a heading sorts by that column (see SortBy).
  connect(header(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
    if (header()->sectionsClickable()) sortItems(column, order);
  });
}

QString BrowserLB::FormatTime(qint64 secs) {
  return twoDigits(secs / 3600) + ':' + twoDigits((secs / 60) % 60) + ':' + twoDigits(secs % 60);
}

double BrowserLB::LengthOf(int file, const QByteArray& path) {
  const QString type = OSNFIleTypes::TypeOf(Platform::DisplayText(path));
  if (type.isEmpty()) return 0;
  if (type == OSNFIleTypes::OSNFile()->Name) return file < 0 ? 0 : sessionLength(file);
  if (type == OSNFIleTypes::MP3File()->Name || type == OSNFIleTypes::WavFile()->Name) {
    const std::optional<double> secs =
        file < 0 ? std::nullopt : Platform::trackLengths().Seconds(file, path);
    if (!secs) {
      Platform::DebugLog("Error Getting Song Length for " + Platform::DisplayName(path));
      return 0;
    }
    return *secs;
  }
  return 0;
}

std::optional<std::vector<BrowserLB::Entry>> BrowserLB::ListFolder(const QByteArray& path,
                                                                    const Platform::VolumeFileSystem& volume,
                                                                    const StopFlag& stop) {
  // Visible folders, and visible files of the editor's types: nothing else is opened.
  const auto wanted = [](const QByteArray& name, bool folder) {
    return !name.startsWith('.') && (folder || !OSNFIleTypes::TypeOf(Platform::DisplayText(name)).isEmpty());
  };
  std::vector<Entry> entries;
  const bool read = Platform::ListFolder(path, volume, wanted, [&](const Platform::FolderEntry& item) {
    if (stop && *stop) return false;
    Entry e;
    e.Name = Platform::DisplayText(item.Name);
    e.Path = Platform::ChildPath(path, item.Name);
    e.Folder = item.Facts.Folder;
    if (!e.Folder) {
      // Read from the file that was opened and checked, whatever is at its path now.
      e.Length = FormatTime(static_cast<qint64>(LengthOf(item.File, e.Path)));
      e.Date = QLocale().toString(item.Facts.Modified.date(), QLocale::ShortFormat);
    }
    entries.push_back(std::move(e));
    return true;
  });
  if (!read || (stop && *stop)) return std::nullopt;
  // In the list's usual order already, so that the rows can go in as they come.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return TextBefore(a.Name, b.Name); });
  return entries;
}

void BrowserLB::SortEntries(std::vector<Entry>& entries, int column, Qt::SortOrder order) {
  const auto text = [column](const Entry& e) -> const QString& {
    return column == LengthColumn ? e.Length : column == DateColumn ? e.Date : e.Name;
  };
  // As the list sorts its rows: stable, and a descending order compares the other way round.
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    return order == Qt::AscendingOrder ? TextBefore(text(a), text(b)) : TextBefore(text(b), text(a));
  });
}

void BrowserLB::SortBy(int column, Qt::SortOrder order) {
  header()->setSortIndicatorShown(true);
  header()->setSectionsClickable(true);
  sortItems(column, order);
}

QTreeWidgetItem* BrowserLB::AddFolder(const QString& text) {
  auto* row = new Row(QStringList{text});
  row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  addTopLevelItem(row);
  return row;
}

QByteArray BrowserLB::RowTag(const QTreeWidgetItem* row) {
  return row ? row->data(NameColumn, TagRole).toByteArray() : QByteArray();
}

void BrowserLB::SetRowTag(QTreeWidgetItem* row, const QByteArray& tag) { row->setData(NameColumn, TagRole, tag); }

void BrowserLB::Drop(quint64 listing) {
  const auto found = pending_.find(listing);
  if (found == pending_.end()) return;
  *found->second.Stop = true;
  pending_.erase(found);
}

void BrowserLB::DeleteAllRows() {
  for (auto& [listing, pending] : pending_) *pending.Stop = true;
  pending_.clear();
  volume_.reset();
  clear();
  SetBusy(false);
}

void BrowserLB::Event_ExpandRow(QTreeWidgetItem* row) {
  const QByteArray path = RowTag(row);
  // An item that is no longer there lists nothing and changes nothing.
  const std::optional<Platform::FileFacts> facts = Platform::FactsOf(path);
  if (!facts || !facts->Folder || !volume_) return;
  Drop(row->data(NameColumn, ListingRole).toULongLong());  // a listing of this row still under way
  const quint64 listing = ++nextListing_;
  row->setData(NameColumn, ListingRole, listing);
  const StopFlag stop = std::make_shared<std::atomic<bool>>(false);
  // Nothing is listed from beyond the volume's file system.
  const Platform::VolumeFileSystem volume = *volume_;
  // The rows go in at their places under the list's present order (it takes no
  // input while busy, so the order stays).
  const int column = sortColumn() < 0 ? NameColumn : sortColumn();
  const Qt::SortOrder order = header()->sortIndicatorOrder();
  pending_[listing] = {QPersistentModelIndex(indexFromItem(row)), stop, path, {}, 0, false};
  SetBusy(true);
  auto* watcher = new QFutureWatcher<std::optional<std::vector<Entry>>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, listing] {
    Apply(listing, watcher->future().takeResult());
    watcher->deleteLater();
  });
  watcher->setFuture(QtConcurrent::run([path, volume, stop, column, order] {
    std::optional<std::vector<Entry>> entries = ListFolder(path, volume, stop);
    if (entries) SortEntries(*entries, column, order);
    return entries;
  }));
}

void BrowserLB::Event_CollapseRow(QTreeWidgetItem* row) {
  Drop(row->data(NameColumn, ListingRole).toULongLong());
  row->setData(NameColumn, ListingRole, QVariant());
  qDeleteAll(row->takeChildren());
  SetBusy(Busy());
}

void BrowserLB::Apply(quint64 listing, std::optional<std::vector<Entry>> entries) {
  const auto found = pending_.find(listing);
  if (found == pending_.end()) return;  // dropped: collapsed, rebuilt or superseded
  if (entries) found->second.Entries = std::move(*entries);
  found->second.Read = true;
  slicer_.start();
}

void BrowserLB::AddSlice() {
  const auto found = std::find_if(pending_.begin(), pending_.end(), [](const auto& p) { return p.second.Read; });
  if (found == pending_.end()) {
    slicer_.stop();
    return;
  }
  Pending& p = found->second;
  QTreeWidgetItem* row = p.Row.isValid() ? itemFromIndex(p.Row) : nullptr;
  if (row && RowTag(row) == p.Path) {
    QElapsedTimer clock;
    clock.start();
    QList<QTreeWidgetItem*> children;
    while (p.Next < p.Entries.size() && children.size() < kSliceRows &&
           (children.size() % 64 != 0 || !clock.hasExpired(kSliceMs))) {
      const Entry& e = p.Entries[p.Next++];
      auto* child = new Row(QStringList{e.Name, e.Length, e.Date});
      child->setTextAlignment(LengthColumn, Qt::AlignRight | Qt::AlignVCenter);
      if (e.Folder) child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      SetRowTag(child, e.Path);
      children << child;
    }
    row->addChildren(children);
    if (p.Next < p.Entries.size()) return;
  }
  pending_.erase(found);
  header()->setVisible(true);
  SetBusy(Busy());
}

void BrowserLB::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
  setEnabled(!busy);
  emit BusyChanged(busy);
}

void BrowserLB::keyPressEvent(QKeyEvent* e) {
  const QString key = e->key() == Qt::Key_Escape ? QString(QChar(27)) : e->text();
  if (KeyDown && !key.isEmpty() && KeyDown(*this, key)) {
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}
