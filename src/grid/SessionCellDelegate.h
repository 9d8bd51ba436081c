#pragma once

#include <QStyledItemDelegate>

class CustomListBox;

// Paints the session table's cells as the table decides (CustomListBox::LookOfCell):
// the background with the row highlight where the table leaves it, the frame of
// a segment number, and the text in its column's alignment and the chosen style.
class SessionCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  SessionCellDelegate(const CustomListBox& table, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const CustomListBox& Table;
};
