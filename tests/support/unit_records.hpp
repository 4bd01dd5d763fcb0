// Capturing what a writer puts on a unit: a temporary file per process, its
// bytes, and its records without their CR LF ends.
#pragma once

#include "zept_io.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zept::test {

inline std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("zept_" + std::to_string(::getpid()) + "_" + name)).string();
}

// A file of the given records, each ended by a line feed, removed at the
// end of the scope.
struct Temp_Lines_File {
    std::string path;
    Temp_Lines_File(const std::string& name, const std::vector<std::string>& lines) : path(temp_path(name)) {
        std::ofstream out(path, std::ios::binary);
        for (const auto& l : lines) out << l << "\n";
    }
    Temp_Lines_File(const Temp_Lines_File&) = delete;
    Temp_Lines_File& operator=(const Temp_Lines_File&) = delete;
    ~Temp_Lines_File() { std::filesystem::remove(path); }
};

// Paths that cannot be read, each with the message the readers of whole
// files give: one that does not exist, a directory (with and without its
// slash), one below a plain file.  What they need is removed at the end of
// the scope.
struct Unreadable_Paths {
    struct Case {
        std::string path;
        std::string message;
    };
    Temp_Lines_File plain{"unreadable_plain.txt", {"x"}};
    std::string dir = temp_path("unreadable_dir");
    std::vector<Case> cases;
    Unreadable_Paths() {
        std::filesystem::create_directory(dir);
        const std::string missing = temp_path("nonexist.cif");
        cases = {{missing, "The file " + missing + " does not exist"},
                 {dir, "The file " + dir + " is a directory"},
                 {dir + "/", "The file " + dir + "/ is a directory"},
                 {plain.path + "/x", "The file " + plain.path + "/x cannot be read: Not a directory"}};
    }
    Unreadable_Paths(const Unreadable_Paths&) = delete;
    Unreadable_Paths& operator=(const Unreadable_Paths&) = delete;
    ~Unreadable_Paths() { std::filesystem::remove(dir); }
};

inline std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a text file (a golden listing), without their line feeds.
inline std::vector<std::string> file_text_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The lines of a text file without their ends, LF or CR LF: a file the
// library wrote, or a golden one.
inline std::vector<std::string> file_records(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Runs `write` on `unit` connected to a fresh file and returns the records.
inline std::vector<std::string> records_of(const std::function<void(int)>& write, int unit = 41) {
    const std::string path = temp_path("records.txt");
    io::open_file(unit, path, io::Access::replace);
    write(unit);
    io::close_unit(unit);
    const std::string bytes = file_bytes(path);
    std::filesystem::remove(path);
    std::vector<std::string> out;
    for (std::size_t p = 0; p < bytes.size();) {
        const std::size_t e = bytes.find("\r\n", p);
        if (e == std::string::npos) break;
        out.push_back(bytes.substr(p, e - p));
        p = e + 2;
    }
    return out;
}

}  // namespace zept::test
