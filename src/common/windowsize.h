#pragma once
// Windows open at the size the technician last left them, kept in the INI file under a key per window
// (a form's class, not its title: titles change with the language).
#include <QSize>
#include <QString>

class QWidget;

namespace zm {
// A saved size no larger than the room the screen has.
QSize fit_on_screen(QSize saved, QSize room);

// Resizes `w` to its saved size, if one was saved; leaves it alone otherwise.
void restore_size(QWidget* w, const QString& key);
void save_size(const QWidget* w, const QString& key);
} // namespace zm
