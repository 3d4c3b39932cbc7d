#pragma once
// The journal's place in the main window: it opens the journal the INI describes (the one every form
// writes to), shows the technician's name and the "Журнал" button in the status bar, and turns the
// journal's problems into one log line and one status-bar message each.
#include "journal/journalwindow.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class ServiceJournal;

class JournalHost : public QWidget {
    Q_OBJECT
  public:
    // Lives in the window's status bar; the journal lives as long as it.
    explicit JournalHost(QMainWindow* window);
    ~JournalHost() override;

    ServiceJournal* journal() const { return m_journal; }
    JournalWindow* window() const { return m_window; }
    // From now on the forms write to a journal of the demo's own: a file beside the workshop's, never the
    // server. Simulated equipment must not end up in a vehicle's history. The workshop's journal stays
    // (unwritten) until the host goes, so a journal window still open on it stays valid.
    void use_demo_journal();
    bool is_demo() const { return m_demo; }

  public slots:
    void open_window();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void retranslate();
    void say(const QString& text);
    void save_technician();

    QMainWindow* m_main;
    ServiceJournal* m_journal = nullptr;
    bool m_demo = false;
    QPointer<JournalWindow> m_window;
    QLabel* lbl_technician;
    QLineEdit* le_technician;
    QPushButton* btn_journal;
};
