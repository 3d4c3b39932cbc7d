#pragma once
// The simulator's optional symbolic link to its pseudo-terminal. The path is the user's: only a link the
// simulator could have made (one to a pseudo-terminal) may be replaced, and at exit only the link it
// made itself is taken away.
#include <QString>

// Makes `link` point to `target`. A path that exists and is not a symbolic link to a pseudo-terminal is
// refused; false with the reason (the system's error included) in *error.
bool make_pty_link(const QString& link, const QString& target, QString* error);
// Removes `link` when it is still a symbolic link to `target`.
void remove_pty_link(const QString& link, const QString& target);
