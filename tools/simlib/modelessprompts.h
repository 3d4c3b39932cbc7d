#pragma once
// Prompts for the tool run without a person (benchmarks, the demo's screenshots): no box ever blocks,
// every question is answered "no", and a dialog is shown without a modal loop of its own.
#include "common/prompts.h"

#include <QDialog>

namespace zmsim {
class ModelessPrompts : public zm::Prompts {
  public:
    ModelessPrompts() { zm::set_prompts(this); }
    ~ModelessPrompts() override { zm::set_prompts(nullptr); }
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString&, const QString&) override {}
    void critical(QWidget*, const QString&, const QString&) override {}
    QMessageBox::StandardButton question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons) override {
        return QMessageBox::No;
    }
    QString get_text(QWidget*, const QString&, const QString&, const QString&, bool* ok) override {
        *ok = false;
        return {};
    }
    int get_int(QWidget*, const QString&, const QString&, int value, int, int, int, bool* ok) override {
        *ok = false;
        return value;
    }
    int exec_dialog(QDialog* d) override {
        d->show();
        return 0;
    }
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
};
} // namespace zmsim
