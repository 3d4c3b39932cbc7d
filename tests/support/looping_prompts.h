#pragma once
// Every box and dialog runs a real modal event loop, as the real dialogs do, so that a test can pull the
// adapter or close a form from inside one. A box that nothing else closes ends itself once the events
// the test's action caused are handled; nothing waits for a person.
#include "common/prompts.h"

#include <QList>
#include <QString>
#include <functional>

class QDialog;

namespace zmtest {
class LoopingPrompts : public zm::Prompts {
  public:
    struct Box {
        QString kind; // information, warning, critical, question, text, int, file, dialog
        QString title;
        QString text;
        bool ended_itself = false; // false: something else closed it (its form's holder, say)
    };

    LoopingPrompts() { zm::set_prompts(this); }
    ~LoopingPrompts() override { zm::set_prompts(nullptr); }

    QList<Box> boxes;
    // Runs once, from inside the first box or dialog of kind `inside_kind` (any kind when empty).
    std::function<void()> inside;
    QString inside_kind;
    // Runs from inside a device holder's modal loop (the test's clicks on its form). The holder ends
    // itself afterwards if still open.
    std::function<void(QDialog*)> on_holder;
    // What a box that ends itself answers.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QString text = QStringLiteral("1");
    QString file;

    void information(QWidget* parent, const QString& title, const QString& text) override {
        box(parent, "information", title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        box(parent, "warning", title, text);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override {
        box(parent, "critical", title, text);
    }
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString&,
                                         QMessageBox::StandardButtons) override {
        // A question box closed from outside has no button clicked, as QMessageBox reports it.
        return box(parent, "question", title) ? answer : QMessageBox::NoButton;
    }
    QString get_text(QWidget* parent, const QString& title, const QString&, const QString&,
                     bool* ok) override {
        const bool accepted = box(parent, "text", title);
        if (ok)
            *ok = accepted;
        return accepted ? text : QString();
    }
    int get_int(QWidget* parent, const QString& title, const QString&, int value, int, int, int,
                bool* ok) override {
        const bool accepted = box(parent, "int", title);
        if (ok)
            *ok = accepted;
        return accepted ? text.toInt() : value;
    }
    int exec_dialog(QDialog* dialog) override;
    QString get_open_file_name(QWidget* parent, const QString& caption, const QString&,
                               const QString&) override {
        return box(parent, "file", caption) ? file : QString();
    }

    int count_closed_from_outside() const {
        int n = 0;
        for (const Box& b : boxes)
            n += !b.ended_itself;
        return n;
    }

  private:
    // True when the box ended itself (accepted), false when something closed it.
    bool box(QWidget* parent, const QString& kind, const QString& title, const QString& text = {});
    // Runs `dialog` modally; `first` runs inside its loop.
    int run(QDialog* dialog, const QString& kind, const QString& text, const std::function<void()>& first);

    bool fired = false;
};
} // namespace zmtest
