#pragma once
// A list widget fed by outside traffic (bus frames, radio reports, device replies): it keeps only its
// newest lines, says once in the debug log when it starts dropping the oldest, and holds its repaints
// to one per interval however fast lines arrive.
#include <QObject>
#include <QString>
#include <QTimer>

class QListWidget;

namespace zm {
class LineList : public QObject {
    Q_OBJECT
  public:
    static constexpr int REPAINT_MS = 50; // at most 20 repaints a second

    enum class Order { NewestFirst, NewestLast };

    // `name` says which list in the log line.
    LineList(QListWidget* list, int cap, Order order, const QString& name);

    void add(const QString& line);
    void clear();
    int dropped() const { return m_dropped; }

  private:
    void hold_repaints();

    QListWidget* m_list;
    int m_cap;
    Order m_order;
    QString m_name;
    int m_dropped = 0;
    QTimer m_repaint;
};
} // namespace zm
