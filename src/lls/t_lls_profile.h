#pragma once
// A sensor profile: the writable settings of an LLS sensor as a JSON object keyed by the tool's parameter
// names, so that one configured sensor can be copied onto many. Pure: values and limits in, JSON or a
// reason out; the sensor tab decides what to send.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QVector>
#include <cstdint>
#include <map>

class t_lls_profile {
    Q_DECLARE_TR_FUNCTIONS(t_lls_profile)
  public:
    // A profile file is well under a kilobyte; anything far larger is not one.
    static constexpr qint64 FILE_MAX = 64 * 1024;

    // The parameters a profile carries, in index order: every parameter the tool writes except the network
    // address (each sensor on a line needs its own), the read-only ones and the commands.
    static const QVector<uint8_t>& indices();

    // What a value may be for one sensor; min > max means the sensor cannot take this parameter now.
    struct Range {
        qint64 min = 0;
        qint64 max = -1;
    };
    using Values = std::map<uint8_t, quint32>;

    static QByteArray to_json(const Values& values);

    struct Parsed {
        bool ok = false;
        Values values; // only the parameters the file names
        QString message;
    };
    // Every key must name a parameter of indices() and every value must be a whole number inside its
    // range; otherwise nothing is accepted and the message names the offending keys.
    static Parsed parse(const QByteArray& json, const std::map<uint8_t, Range>& limits);

    struct Change {
        uint8_t idx;
        quint32 from; // meaningless when !known
        quint32 to;
        bool known;
    };
    // The values of `wanted` that differ from `current`, in index order (a parameter current lacks counts
    // as different).
    static QVector<Change> differences(const Values& current, const Values& wanted);
    // The question shown before a profile is applied.
    static QString describe(const QVector<Change>& changes);
};
