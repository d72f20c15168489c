// The one rule for the names of labels and constants, in source and in symbol files: a
// letter or '_', then letters, digits and '_'; a symbol file may also hold names joined by
// dots ("type.done").
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

inline bool is_name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
inline bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

inline bool is_name(std::string_view text) {
    return !text.empty() && is_name_start(text[0]) &&
           std::all_of(text.begin(), text.end(), is_name_char);
}

// A name, or names joined by dots.
inline bool is_symbol_name(std::string_view text) {
    std::size_t dot;
    while ((dot = text.find('.')) != std::string_view::npos) {
        if (!is_name(text.substr(0, dot))) return false;
        text.remove_prefix(dot + 1);
    }
    return is_name(text);
}
