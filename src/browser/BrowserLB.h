#pragma once

#include "platform/VolumeFileSystem.h"

#include <QString>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <atomic>
#include <map>
#include <memory>
#include <QPersistentModelIndex>
#include <vector>

// The device browser's content list: a tree of one volume's folders, session files
// and audio tracks. A folder row is listed one level deep when it expands, afresh
// each time, and emptied when it collapses. Every row's tag is the absolute path of
// its item as the file system stores it (bytes: a name need not be UTF-8); the
// name column shows it as text. The list remembers the device volume's file system
// as it was when the volume was put in as the root row, and lists nothing beyond it.
// Folders are read on a worker thread; the rows are added on the main thread a slice
// at a time, each at its place in the list's order, and a listing whose row has gone
// (collapsed, or the list rebuilt or destroyed) is dropped.
class BrowserLB : public QTreeWidget {
  Q_OBJECT
 public:
  explicit BrowserLB(QWidget* parent = nullptr);

  enum Column { NameColumn = 0, LengthColumn = 1, DateColumn = 2 };

  // One listed item of a folder, as its row shows it.
  struct Entry {
    QString Name;     // as shown
    QByteArray Path;  // as stored
    bool Folder = false;
    QString Length;  // FormatTime of the truncated length; empty for folders
    QString Date;    // modification date, short form; empty for folders
  };
  // Set to stop a listing under way; it then ends with nothing.
  using StopFlag = std::shared_ptr<std::atomic<bool>>;
  // The visible folders and visible files of the editor's file types in path, with
  // their lengths and dates, as far as they lie on the device volume's own file
  // system (see Platform::ListFolder), in the order of their names; nothing when
  // path is no longer a folder there or stop is set.
  static std::optional<std::vector<Entry>> ListFolder(const QByteArray& path,
                                                       const Platform::VolumeFileSystem& volume,
                                                       const StopFlag& stop = nullptr);
  // Puts entries in the order in which the list shows rows sorted by column.
  static void SortEntries(std::vector<Entry>& entries, int column, Qt::SortOrder order);

  // Lists the folder of a folder row (raised when the row expands).
  void Event_ExpandRow(QTreeWidgetItem* row);
  // The length in seconds of the session, mp3 or wav file at path, read from the
  // file open for reading as file (-1: none); 0 when it cannot be found.
  static double LengthOf(int file, const QByteArray& path);
  // Whole seconds as hours:minutes:seconds, each part at least two digits.
  static QString FormatTime(qint64 secs);

  // Sorts the rows by the text of column, and a click on a heading by that column
  // from then on; rows that listings add later go in at their places.
  void SortBy(int column, Qt::SortOrder order);
  // Appends a folder row at the top level.
  QTreeWidgetItem* AddFolder(const QString& text);
  // The device volume whose items the list shows, as its file system was found when
  // the volume was put in (nothing when it could not be found: nothing is listed).
  void SetVolume(const std::optional<Platform::VolumeFileSystem>& volume) { volume_ = volume; }
  const std::optional<Platform::VolumeFileSystem>& Volume() const { return volume_; }
  // The row's tag: the path of its item.
  static QByteArray RowTag(const QTreeWidgetItem* row);
  static void SetRowTag(QTreeWidgetItem* row, const QByteArray& tag);
  // Removes every row and drops the listings under way.
  void DeleteAllRows();

  // True while a folder is being listed.
  bool Busy() const { return !pending_.empty(); }
  int SelCount() const { return static_cast<int>(selectedItems().size()); }

  // The owner's key handler: the list and the key's text; true consumes the key.
  std::function<bool(BrowserLB&, const QString&)> KeyDown;

 signals:
  // The busy state began (true) or ended (false).
  void BusyChanged(bool busy);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Event_CollapseRow(QTreeWidgetItem* row);
  void Apply(quint64 listing, std::optional<std::vector<Entry>> entries);
  // Adds the next slice of rows of a listing that has been read.
  void AddSlice();
  void SetBusy(bool busy);

  std::optional<Platform::VolumeFileSystem> volume_;
  quint64 nextListing_ = 0;
  bool busy_ = false;
  // Listings under way, by number, with the row each one fills and, once read, the
  // entries still to be added.
  struct Pending {
    QPersistentModelIndex Row;
    StopFlag Stop;
    QByteArray Path;
    std::vector<Entry> Entries;
    size_t Next = 0;
    bool Read = false;
  };
  std::map<quint64, Pending> pending_;
  QTimer slicer_;
  void Drop(quint64 listing);
};
