#pragma once

// Stand-ins for the world modules' calls these menus use, until those
// modules land.
#include <optional>
#include <string>
#include <vector>

std::optional<std::string> google_translate(const std::string& source, const std::string& target,
                                            const std::string& text);
std::vector<std::string> google_get_translation_languages();
std::string translate(const std::string& text);
void dropitem(const std::string& item, bool shift);
