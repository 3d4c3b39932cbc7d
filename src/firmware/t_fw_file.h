#pragma once
// Reading the firmware file the user picked, with one clear message for each way it can be unusable.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class t_fw_file {
    Q_DECLARE_TR_FUNCTIONS(t_fw_file)
  public:
    // No firmware image of this equipment comes near it: a larger file is a wrong pick, refused before
    // it is read into memory.
    static constexpr qint64 MAX_SIZE = 4 * 1024 * 1024;

    // Reads `path` whole into `image`. Returns the user-facing text for why it cannot be used (missing,
    // unreadable, larger than MAX_SIZE, empty, shorter than an image header; nothing should be sent then), or
    // an empty string when it can. The preamble is left to the sender: the adapter's own loader does not
    // check it.
    static QString problem(const QString& path, QByteArray* image);
};
