/*
 * Keeps the test classes registered by ZM_TEST and runs them one after another with QTest,
 * returning how many classes failed.
 */
#include "support/test_registry.h"

#include <QStringList>
#include <QTest>

namespace zmtest {
namespace {
struct Entry {
    const char* name;
    Factory make;
};
std::vector<Entry>& entries() {
    // A function-local static is built on first use, so registrations from other files' static
    // initializers never find it unconstructed.
    static std::vector<Entry> e;
    return e;
}
} // namespace

bool register_test(const char* name, Factory f) {
    entries().push_back({name, std::move(f)});
    return true;
}

// "-class Name" picks one class; other arguments go to QTest unchanged.
int run_all(int argc, char** argv) {
    QStringList args;
    QString only;
    for (int i = 0; i < argc; ++i) {
        if (QString(argv[i]) == "-class" && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        args << argv[i];
    }
    int failed = 0;
    for (auto& e : entries()) {
        if (!only.isEmpty() && only != e.name)
            continue;
        auto obj = e.make();
        failed += QTest::qExec(obj.get(), args) != 0 ? 1 : 0;
    }
    return failed;
}
} // namespace zmtest
