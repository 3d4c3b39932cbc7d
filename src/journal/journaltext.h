#pragma once
// The translation context of the journal's texts outside its windows (the writer thread, the exports).
#include <QCoreApplication>

class JournalText {
    Q_DECLARE_TR_FUNCTIONS(JournalText)
};
