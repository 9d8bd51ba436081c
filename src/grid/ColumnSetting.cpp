/*
 * Copies one grid column's heading, width and alignment out of the grid and back into it.
 */
#include "grid/ColumnSetting.h"

#include "grid/CustomListBox.h"

// Screen column c shows field c - 1, so column 0 gives -1; Type keeps its default.
ColumnSetting::ColumnSetting(const CustomListBox& listbox, int column)
    : Field(column - 1),
      Heading(listbox.Heading(column)),
      Width(listbox.DesignedWidth(column)),
      Alignment(listbox.ColumnAlignment(column)),
      AlignmentOffset(listbox.ColumnAlignmentOffset(column)) {}

void ColumnSetting::UpdateColumn(CustomListBox& listbox, int column) const {
  listbox.SetHeading(column, Heading);
  listbox.SetDesignedWidth(column, Width);
  listbox.SetColumnAlignment(column, Alignment);
  listbox.SetColumnAlignmentOffset(column, AlignmentOffset);
}
