/*
 * Paints each session table cell from the look the table decides for it. LookOfCell supplies the
 * fill, the frame, the font style and the colour, and the table supplies the text and its column's
 * alignment. The delegate keeps no state beyond the table it was given.
 */
#include "grid/SessionCellDelegate.h"

#include "grid/CustomListBox.h"

#include <QPainter>

SessionCellDelegate::SessionCellDelegate(const CustomListBox& table, QObject* parent)
    : QStyledItemDelegate(parent), Table(table) {}

void SessionCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const int row = index.row();
  const int column = index.column();
  const CellLook::Look look = Table.LookOfCell(row, column);
  const QRect cell = option.rect;
  // The row highlight goes over the table's fill only where the look marks that fill as
  // incomplete. A selected cell with a complete fill keeps that fill and the ordinary text colour.
  const bool rowHighlighted = (option.state & QStyle::State_Selected) && !look.fillIsComplete;

  painter->save();
  if (look.fill.isValid()) painter->fillRect(cell, look.fill);
  if (rowHighlighted) painter->fillRect(cell, option.palette.brush(QPalette::Active, QPalette::Highlight));
  if (look.segNumFrame) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(CellLook::kSegNumFrame);
    painter->setBrush(Qt::NoBrush);
    // Moving half a pixel inward keeps the antialiased frame inside the cell's own rectangle.
    painter->drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  }
  if (look.drawText) {
    QFont font = option.font;
    if (!look.normalStyle) {
      font.setBold(look.bold);
      font.setItalic(look.italic);
    }
    const QColor colour = look.textColour.isValid()
                              ? look.textColour
                              : option.palette.color(QPalette::Active,
                                                     rowHighlighted ? QPalette::HighlightedText : QPalette::Text);
    const Qt::Alignment alignment = Table.ColumnAlignment(column);
    QRect textRect = cell;
    // Left-aligned text starts at the column's offset, but never nearer the edge than the margin.
    if (alignment & Qt::AlignLeft) textRect.setLeft(cell.left() + std::max(Table.ColumnAlignmentOffset(column), CustomListBox::kCellTextMargin));
    if (alignment & Qt::AlignRight) textRect.setRight(cell.right() - CustomListBox::kCellTextMargin);
    painter->setFont(font);
    painter->setPen(colour);
    // The clip stops long text from spilling into the next cell, and restore lifts it.
    painter->setClipRect(cell);
    painter->drawText(textRect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, Table.Cell(row, column));
  }
  painter->restore();
}
