#pragma once
// Device tables whose every column is as wide as its header and its cells, the last one taking what room
// is left. A stretched last column shrinks with the window below its own header, so the table also asks
// its layout for the width all its columns need: the window grows instead of cutting a header.
class QTableView;

namespace zm {
void fit_columns(QTableView* table);
} // namespace zm
