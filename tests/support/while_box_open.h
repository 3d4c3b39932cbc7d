#pragma once
// What a nested event loop delivers while a box is open: the next box (question, integer input or
// dialog) first runs `action`, then answers as the scripted prompts would. Installed for its lifetime
// over the rig's scripted prompts, which it puts back.
#include "support/scripted_prompts.h"

#include <functional>

namespace zmtest {
class WhileBoxOpen : public zm::Prompts {
  public:
    explicit WhileBoxOpen(ScriptedPrompts& scripted) : inner(scripted) { zm::set_prompts(this); }
    ~WhileBoxOpen() override { zm::set_prompts(&inner); }

    std::function<void()> action;

    void information(QWidget* p, const QString& t, const QString& x) override { inner.information(p, t, x); }
    void warning(QWidget* p, const QString& t, const QString& x) override { inner.warning(p, t, x); }
    void critical(QWidget* p, const QString& t, const QString& x) override { inner.critical(p, t, x); }
    QMessageBox::StandardButton question(QWidget* p, const QString& t, const QString& x,
                                         QMessageBox::StandardButtons b) override {
        run();
        return inner.question(p, t, x, b);
    }
    QString get_text(QWidget* p, const QString& t, const QString& l, const QString& v, bool* ok) override {
        run();
        return inner.get_text(p, t, l, v, ok);
    }
    int get_int(QWidget* p, const QString& t, const QString& l, int v, int mn, int mx, int st,
                bool* ok) override {
        run();
        return inner.get_int(p, t, l, v, mn, mx, st, ok);
    }
    int exec_dialog(QDialog* d) override {
        run();
        return inner.exec_dialog(d);
    }
    QString get_open_file_name(QWidget* p, const QString& c, const QString& d, const QString& f) override {
        return inner.get_open_file_name(p, c, d, f);
    }

  private:
    void run() {
        if (auto a = std::move(action)) {
            action = nullptr;
            a();
        }
    }
    ScriptedPrompts& inner;
};
} // namespace zmtest
