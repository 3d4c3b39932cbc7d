#pragma once
// Reading the firmware file the user picked, with one clear message for each way it can be unusable.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class QWidget;

class t_fw_file {
    Q_DECLARE_TR_FUNCTIONS(t_fw_file)
  public:
    // Reads `path` whole into `image`. A file that cannot be opened or read, is empty or is shorter than
    // an image header is shown to the user (through the prompts) and yields false; nothing should be
    // sent then. The preamble is left to the sender: the adapter's own loader does not check it.
    static bool read(QWidget* parent, const QString& path, QByteArray* image);
    // The user-facing text for why `path` cannot be used; empty when it can (image is filled then).
    static QString problem(const QString& path, QByteArray* image);
};
