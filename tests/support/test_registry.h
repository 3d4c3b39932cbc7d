#pragma once
// Several QTest classes in one program: each test file registers its class with ZM_TEST.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace zmtest {
using Factory = std::function<std::unique_ptr<QObject>()>;
bool register_test(const char* name, Factory f);
int run_all(int argc, char** argv);
} // namespace zmtest

#define ZM_TEST(Class)                                                                                       \
    static const bool zm_registered_##Class =                                                                \
        zmtest::register_test(#Class, [] { return std::unique_ptr<QObject>(new Class); });
