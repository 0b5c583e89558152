#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/Text.h"
#include "settings/ProfileFile.h"

namespace testsupport {

// The settings file's functions with names and values as the GBK bytes a test writes them in, so
// that tables of cases and their expected values stay plain byte strings. Only for targets that link
// the settings library.

inline std::string readProfileBytes(const std::filesystem::path& file, const std::string& section,
                                    const std::string& key, const std::string& defaultValue = {})
{
    using app::GbkText;
    return settings::readProfileText(file, GbkText::fromBytes(section), GbkText::fromBytes(key),
                                     GbkText::fromBytes(defaultValue))
        .bytes();
}

inline bool writeProfileBytes(const std::filesystem::path& file, const std::string& section,
                              const std::string& key, const std::string& value)
{
    using app::GbkText;
    return settings::writeProfileText(file, GbkText::fromBytes(section), GbkText::fromBytes(key),
                                      GbkText::fromBytes(value));
}

inline bool writeProfileBytes(const std::filesystem::path& file, const std::string& section,
                              std::initializer_list<std::pair<std::string, std::string>> entries)
{
    std::vector<settings::ProfileEntry> stored;
    for (const auto& [key, value] : entries)
        stored.push_back({app::GbkText::fromBytes(key), app::GbkText::fromBytes(value)});
    return settings::writeProfileTexts(file, app::GbkText::fromBytes(section), stored);
}

} // namespace testsupport
