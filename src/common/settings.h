#pragma once
// The tool's settings: one INI file in the working directory, one group per feature.
#include <QSettings>
#include <memory>

namespace zm {
constexpr const char* SETTINGS_FILE = "zm_config_tool_qt.ini";

// Opens the settings file; pass a group to have it begun already.
std::unique_ptr<QSettings> open_settings(const QString& group = QString());
} // namespace zm
