#pragma once
// A pouring calibration as far as it went: the plan and the points taken, kept in a file per sensor so
// that a wizard closed (or a sensor lost) before its table was written can carry on later. The file is
// the tool's own, but it is read back from disk: everything in it is checked as outside input.
#include "calibration/t_pouring_plan.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QVector>

struct t_pouring_session {
    Q_DECLARE_TR_FUNCTIONS(t_pouring_session)
  public:
    static constexpr int FILE_VERSION = 1;
    // A session of 28 points takes well under 4 KB.
    static constexpr qint64 FILE_MAX = 64 * 1024;
    static constexpr const char* FOLDER = "pouring";

    int volume = 0;
    QVector<int> plan; // litres to have poured at each step
    int band = 0;
    int seconds = 0;
    bool replace = true;
    bool automatic = true;
    QVector<t_pouring_point> points; // taken so far, step by step

    QByteArray to_json() const;
    // False with a translated reason when the file is not a session this sensor can continue: at most
    // points_max planned points, every number in range, no more points than steps.
    static bool parse(const QByteArray& data, int points_max, t_pouring_session* out, QString* error);

    // Where the session of a sensor is kept: "pouring/<key>.json" in the working directory, the key
    // reduced to letters, digits, '_' and '-' (a MAC arrives from the radio).
    static QString file_for(const QString& sensor_key);
    // The demo's simulated sensors have the addresses and MACs real ones have: from now on, for the rest
    // of the run, sessions are "pouring/demo_<key>.json", so that a real sensor's unfinished calibration
    // is neither offered for a simulated one nor overwritten by it, nor the other way round.
    static void keep_apart_for_demo();
};
