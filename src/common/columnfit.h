#pragma once
// Device tables whose every column is as wide as its header and its cells, the last one taking what room
// is left. A stretched last column shrinks with the window below its own header, so the table also asks
// its layout for the width all its columns need: the window grows instead of cutting a header.
class QTableView;

namespace zm {
// Small tables: the header keeps every column fitted as cells change.
void fit_columns(QTableView* table);
// Large tables fed live (a thousand devices, hundreds of changes a second): measuring the cells on every
// change would take the whole GUI thread, so the columns are fitted only when refit_columns() is called
// (a new row, a repaint tick) and only ever grow, so that nothing jumps while values change.
void fit_columns_live(QTableView* table);
void refit_columns(QTableView* table);
} // namespace zm
