// Replacing a file with a text in memory, as the tests of ReplaceFile do.
#pragma once

#include "rtl/FileReplace.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

using Pieces = std::vector<std::span<const char>>;

// Makes the file at path hold text through ReplaceFile, raising as it does.
inline void ReplaceText(const std::string& path, std::string_view text) {
    const Pieces pieces{std::span<const char>(text.data(), text.size())};
    rtl::PieceSequence source(pieces);
    rtl::ReplaceFile(path, source);
}
