#include "tools/tool_support.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "tools/version.hpp"

arguments parse_arguments(int argc, char **argv, std::initializer_list<option_kind> kinds) {
    arguments result;
    auto set = [&](std::string_view name, std::string value) {
        result.all_values[std::string(name)].push_back(value);
        result.options[std::string(name)] = std::move(value);
    };
    bool options_ended = false;
    for (int i = 1; i < argc && result.error.empty(); i++) {
        std::string_view a = argv[i];
        if (options_ended || a == "-" || a.empty() || a[0] != '-') {
            result.operands.emplace_back(a);
            continue;
        }
        if (a == "--") {
            options_ended = true;
            continue;
        }
        const option_kind *kind = nullptr;
        std::optional<std::string> attached;
        for (const option_kind &s : kinds) {
            if (a.substr(0, 2) == "--") {
                std::string_view name = a.substr(2, a.find('=') - 2);
                if (name == s.long_name) {
                    kind = &s;
                    if (a.find('=') != std::string_view::npos) attached = std::string(a.substr(a.find('=') + 1));
                }
            } else if (a[1] == s.short_name) {
                kind = &s;
                if (a.size() > 2) attached = std::string(a.substr(2));
            }
        }
        if (!kind) {
            result.error = "unknown option '" + std::string(a) + "'";
        } else if (!kind->takes_value) {
            if (attached) result.error = "option '" + std::string(a) + "' takes no value";
            set(kind->long_name, "");
        } else if (attached) {
            set(kind->long_name, *attached);
        } else if (i + 1 < argc) {
            set(kind->long_name, argv[++i]);
        } else {
            result.error = "option '" + std::string(a) + "' needs a value";
        }
    }
    return result;
}

std::optional<std::string> read_whole_file(const std::string &name) {
    std::FILE *f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    bool failed = std::ferror(f) != 0;
    if (f != stdin) std::fclose(f);
    if (failed) return std::nullopt;
    return bytes;
}

bool write_whole_file(const std::string &name, std::string_view bytes) {
    std::string temporary = name + ".tmp-" + std::to_string(getpid());
    std::FILE *f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    written = std::fclose(f) == 0 && written;
    if (written && std::rename(temporary.c_str(), name.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

bool is_standard_output(const std::optional<std::string> &name) { return !name || *name == "-"; }

bool write_output(const std::optional<std::string> &name, std::string_view bytes) {
    if (!is_standard_output(name)) return write_whole_file(*name, bytes);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    return std::fflush(stdout) == 0 && written;
}

void tool_error(std::string_view tool, std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(),
                 static_cast<int>(message.size()), message.data());
}

void print_version(std::string_view tool) {
    std::printf("%.*s %s\n", static_cast<int>(tool.size()), tool.data(), QUARN_VERSION);
}
