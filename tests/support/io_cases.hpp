// Tables of record cases: tab-separated files whose values are written as
// i:N (integer), s:0xHHHHHHHH (single-precision bits), d:0xHHHHHHHHHHHHHHHH
// (double-precision bits) and tN:text (a text of declared length N), and
// whose records are each ended by '|'.
#pragma once

#include "zept_io.hpp"

#include <bit>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace io_cases {

inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(sep, from);
        out.push_back(s.substr(from, at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// Rows of a table without its header line; each row keeps its line number.
struct Row {
    int line = 0;
    std::vector<std::string> cols;
};

inline std::vector<Row> read_table(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<Row> rows;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (n == 1 || line.empty() || line[0] == '#') continue;
        rows.push_back({n, split(line, '\t')});
    }
    return rows;
}

// Records ended by '|' -> the records.
inline std::vector<std::string> records(const std::string& s) {
    std::vector<std::string> r = split(s, '|');
    r.pop_back();  // after the last '|'
    return r;
}

struct Value {
    zept::io::Kind kind = zept::io::Kind::integer;
    std::int32_t i = 0;
    float f = 0;
    double d = 0;
    std::string s;
};

inline Value decode(const std::string& v) {
    Value x;
    const std::string body = v.substr(v.find(':') + 1);
    switch (v[0]) {
    case 'i': x.kind = zept::io::Kind::integer; x.i = static_cast<std::int32_t>(std::stol(body)); break;
    case 's': x.kind = zept::io::Kind::real; x.f = std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(body, nullptr, 16))); break;
    case 'd': x.kind = zept::io::Kind::dreal; x.d = std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(body, nullptr, 16))); break;
    case 't': {
        x.kind = zept::io::Kind::text;
        const std::size_t n = std::stoul(v.substr(1, v.find(':') - 1));
        x.s = body;
        x.s.resize(n, ' ');
        break;
    }
    default: throw std::runtime_error("bad value " + v);
    }
    return x;
}

inline std::vector<Value> decode_all(const std::string& s) {
    std::vector<Value> out;
    if (s.empty()) return out;
    for (const std::string& v : split(s, ';')) out.push_back(decode(v));
    return out;
}

inline std::vector<zept::io::OutValue> out_values(const std::vector<Value>& vals) {
    std::vector<zept::io::OutValue> out;
    for (const Value& x : vals) {
        zept::io::OutValue o;
        o.kind = x.kind;
        o.i = x.i;
        o.f = x.f;
        o.d = x.d;
        o.s = x.s;
        out.push_back(o);
    }
    return out;
}

inline std::string show(const Value& x) {
    char buf[64];
    switch (x.kind) {
    case zept::io::Kind::integer: return "i:" + std::to_string(x.i);
    case zept::io::Kind::real: std::snprintf(buf, sizeof buf, "s:0x%08x", std::bit_cast<std::uint32_t>(x.f)); return buf;
    case zept::io::Kind::dreal:
        std::snprintf(buf, sizeof buf, "d:0x%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x.d)));
        return buf;
    default: {
        std::string t = "t";
        t.append(std::to_string(x.s.size())).append(":").append(x.s);
        return t;
    }
    }
}

// Variables of the listed types ("i", "s", "d", "tN"), with their targets.
struct Variables {
    std::vector<Value> vals;
    std::vector<zept::io::InValue> targets;

    explicit Variables(const std::string& types) {
        for (const std::string& t : split(types, ',')) {
            Value x;
            if (t == "i") x.kind = zept::io::Kind::integer;
            else if (t == "s" || t == "sp") x.kind = zept::io::Kind::real;
            else if (t == "d" || t == "dp") x.kind = zept::io::Kind::dreal;
            else if (t[0] == 't') { x.kind = zept::io::Kind::text; x.s.assign(std::stoul(t.substr(1)), ' '); }
            else throw std::runtime_error("bad variable type " + t);
            vals.push_back(x);
        }
        for (Value& x : vals) {
            zept::io::InValue in;
            in.kind = x.kind;
            switch (x.kind) {
            case zept::io::Kind::integer: in.p = &x.i; break;
            case zept::io::Kind::real: in.p = &x.f; break;
            case zept::io::Kind::dreal: in.p = &x.d; break;
            default: in.p = x.s.data(); in.len = x.s.size(); break;
            }
            targets.push_back(in);
        }
    }
    Variables(const Variables&) = delete;
};

// Records served one by one to a reader.
struct Records {
    std::vector<std::string> recs;
    std::size_t next = 0;

    static int serve(void* ctx, std::string& record) {
        auto* r = static_cast<Records*>(ctx);
        if (r->next == r->recs.size()) return zept::io::iostat_end;
        record = r->recs[r->next++];
        return zept::io::iostat_ok;
    }
    zept::io::RecordSource source() { return {serve, this}; }
};

// Values joined by ';', as the tables write them.
inline std::string show_all(const std::vector<Value>& vals) {
    std::string out;
    for (const Value& x : vals) {
        if (!out.empty()) out.push_back(';');
        out.append(show(x));
    }
    return out;
}

// Reads the variables of `types` from the records under `format`: the values
// read, or "ERROR" / "END" for a status.
inline std::string read_formatted(const std::string& types, const std::string& format, const std::string& recs) {
    const zept::io::Format f(format);  // an invalid one is a fatal error
    Variables vars(types);
    Records src{records(recs)};
    const int st = zept::io::format_read(f, vars.targets, src.source());
    if (st > 0) return "ERROR";
    if (st < 0) return "END";
    return show_all(vars.vals);
}

}  // namespace io_cases
