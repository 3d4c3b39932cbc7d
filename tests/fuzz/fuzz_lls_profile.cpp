// A sensor profile file as the LLS tab imports it. Accepted only whole: every key a parameter the profile
// carries, every value a whole number inside that sensor's range. What is accepted writes back to the
// same JSON values, and the changes to apply are exactly the values that differ.
#include "fuzz_support.h"
#include "lls/t_lls_profile.h"

namespace {
using Values = t_lls_profile::Values;

std::map<uint8_t, t_lls_profile::Range> limits_from(uint8_t pick) {
    std::map<uint8_t, t_lls_profile::Range> l;
    int k = 0;
    for (uint8_t idx : t_lls_profile::indices()) {
        // Most parameters take any u32; the picked one a small range, or none at all.
        if (k++ == pick % 16)
            l[idx] = pick & 0x80 ? t_lls_profile::Range{} : t_lls_profile::Range{10, 1000};
        else
            l[idx] = t_lls_profile::Range{0, 0xFFFFFFFFLL};
    }
    return l;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    fuzz::Input in(data, size);
    const auto limits = limits_from(in.byte());
    const QByteArray file = fuzz::bytes(in.rest());

    t_lls_profile::Parsed p;
    {
        fuzz::LeaksIgnored qt_json_leak; // Qt's parser on duplicate keys: see fuzz_tracker_reply
        p = t_lls_profile::parse(file, limits);
    }
    FUZZ_CHECK(p.ok == p.message.isEmpty());
    if (!p.ok) {
        FUZZ_CHECK(p.values.empty());
        return 0;
    }
    FUZZ_CHECK(!p.values.empty());
    for (const auto& [idx, v] : p.values) {
        FUZZ_CHECK(t_lls_profile::indices().contains(idx));
        const t_lls_profile::Range& r = limits.at(idx);
        FUZZ_CHECK(qint64(v) >= r.min && qint64(v) <= r.max);
    }

    const t_lls_profile::Parsed again = t_lls_profile::parse(t_lls_profile::to_json(p.values), limits);
    FUZZ_CHECK(again.ok && again.values == p.values);

    // Against a sensor that holds some of these values already (every other one, and one more changed).
    Values current;
    int k = 0;
    for (const auto& [idx, v] : p.values)
        if (k++ % 2 == 0)
            current[idx] = k == 1 ? v + 1 : v;
    const QVector<t_lls_profile::Change> changes = t_lls_profile::differences(current, p.values);
    int expected = 0;
    for (const auto& [idx, v] : p.values)
        expected += current.count(idx) == 0 || current.at(idx) != v;
    FUZZ_CHECK(changes.size() == expected);
    for (const t_lls_profile::Change& c : changes) {
        FUZZ_CHECK(p.values.at(c.idx) == c.to && c.known == (current.count(c.idx) == 1));
        FUZZ_CHECK(!c.known || (c.from == current.at(c.idx) && c.from != c.to));
    }
    FUZZ_CHECK(!t_lls_profile::describe(changes).isEmpty());
    return 0;
}
