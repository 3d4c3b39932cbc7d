#pragma once
// Stands in for every message box and dialog: records what would have been shown and answers with
// what the test queued. Installed for its lifetime.
#include "common/prompts.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace zmtest {
struct PromptCall {
    QString kind; // information, warning, critical, question, text, int, file, dialog
    QString title;
    QString text;
};

class ScriptedPrompts : public zm::Prompts {
  public:
    ScriptedPrompts() { zm::set_prompts(this); }
    ~ScriptedPrompts() override { zm::set_prompts(nullptr); }

    QList<PromptCall> calls;
    QList<QMessageBox::StandardButton> answers; // for question(); default No
    QList<QString> texts;                       // for get_text(); a null string means cancelled
    QList<QString> files;                       // for get_open_file_name(); default ""
    QList<int> ints;                            // for get_int(); none left means cancelled
    QList<QList<int>> int_args;                 // value, min, max, step of every get_int()
    // Plays the user of a dialog run by exec_dialog(): fills it in and returns its result. Without it
    // the dialog is only shown and the call returns 0 (rejected).
    std::function<int(QDialog*)> on_dialog;

    void information(QWidget*, const QString& title, const QString& text) override {
        calls << PromptCall{"information", title, text};
    }
    void warning(QWidget*, const QString& title, const QString& text) override {
        calls << PromptCall{"warning", title, text};
    }
    void critical(QWidget*, const QString& title, const QString& text) override {
        calls << PromptCall{"critical", title, text};
    }
    QMessageBox::StandardButton question(QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons) override {
        calls << PromptCall{"question", title, text};
        return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
    }
    QString get_text(QWidget*, const QString& title, const QString& label, const QString&,
                     bool* ok) override {
        calls << PromptCall{"text", title, label};
        const QString v = texts.isEmpty() ? QString() : texts.takeFirst();
        if (ok)
            *ok = !v.isNull();
        return v;
    }
    int get_int(QWidget*, const QString& title, const QString& label, int value, int min, int max, int step,
                bool* ok) override {
        calls << PromptCall{"int", title, label};
        int_args << QList<int>{value, min, max, step};
        if (ok)
            *ok = !ints.isEmpty();
        return ints.isEmpty() ? value : ints.takeFirst();
    }
    // Shows the dialog without a modal loop; the test closes it (or the code under test does).
    int exec_dialog(QDialog* dialog) override;
    QString get_open_file_name(QWidget*, const QString& caption, const QString&,
                               const QString& filter) override {
        calls << PromptCall{"file", caption, filter};
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    int count(const QString& kind) const {
        int n = 0;
        for (const auto& c : calls)
            n += c.kind == kind;
        return n;
    }
};
} // namespace zmtest
