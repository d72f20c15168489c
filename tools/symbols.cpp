#include "tools/symbols.hpp"

#include <cstdio>
#include <cstdlib>

#include "tools/names.hpp"
#include "tools/tool_support.hpp"

std::string symbol_text(const std::vector<symbol> &labels) {
    std::string text;
    char line[32];
    for (const symbol &s : labels) {
        std::snprintf(line, sizeof line, " 0x%05llX\n", static_cast<unsigned long long>(s.address));
        text += s.name + line;
    }
    return text;
}

std::optional<std::vector<symbol>> parse_symbols(std::string_view text,
                                                 const std::string &file_name, std::string &error) {
    std::vector<symbol> symbols;
    int line_number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line_number++;
        line = line.substr(0, line.find(';'));
        char name[256], address[64], extra[2];
        int fields = std::sscanf(line.c_str(), "%255s %63s %1s", name, address, extra);
        if (fields <= 0) continue;
        char *address_end = nullptr;
        cell value = fields == 2 ? std::strtoull(address, &address_end, 0) : 0;
        if (fields != 2 || *address_end != '\0' || !is_symbol_name(name)) {
            error = file_name + ":" + std::to_string(line_number) +
                    ": error: not a symbol line (a name and an address)";
            return std::nullopt;
        }
        symbols.push_back({name, value});
    }
    return symbols;
}

const symbol *symbol_at(const std::vector<symbol> &symbols, cell address) {
    for (const symbol &s : symbols) {
        if (s.address == address) return &s;
    }
    return nullptr;
}

std::optional<std::vector<symbol>> read_symbol_file(const std::string &name, std::string &error) {
    std::optional<std::string> text = read_whole_file(name);
    if (!text) {
        error = "cannot read '" + name + "'";
        return std::nullopt;
    }
    if (text->size() > MAX_INPUT_BYTES) {
        error = "'" + name + "' is larger than 64 MiB";
        return std::nullopt;
    }
    return parse_symbols(*text, name, error);
}

std::optional<std::vector<symbol>> symbols_option(const arguments &args, std::string_view tool) {
    if (!args.has("symbols")) return std::vector<symbol>{};
    std::string error;
    std::optional<std::vector<symbol>> symbols =
        read_symbol_file(args.options.find("symbols")->second, error);
    if (!symbols) tool_error(tool, error);
    return symbols;
}
