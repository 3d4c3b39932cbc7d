#pragma once
// A list widget fed by outside traffic (bus frames, radio reports, device replies), newest line first: it
// keeps only its newest lines, says once in the debug log when it starts dropping the oldest, escapes
// what it shows, and holds its repaints to one per interval however fast lines arrive.
#include <QObject>
#include <QString>
#include <QTimer>

class QListWidget;

namespace zm {
class LineList : public QObject {
    Q_OBJECT
  public:
    static constexpr int REPAINT_MS = 200; // at most 5 repaints a second

    // `name` says which list in the log line.
    LineList(QListWidget* list, int cap, const QString& name);

    void add(const QString& line);
    // Empty again, as for a new device: the next cap reached is said again.
    void clear();

  private:
    void hold_repaints();

    QListWidget* m_list;
    int m_cap;
    QString m_name;
    bool m_dropping = false;
    QTimer m_repaint;
};
} // namespace zm
