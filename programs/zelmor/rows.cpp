// Records of a flat format made straight from the field editors, without
// the record formatter's walk over the format for every record.
#include "reflections.hpp"

#include <cstring>

namespace zept::zelmor {

namespace io = zept::io;

Record_Fields record_fields(const io::Format& f) {
    Record_Fields fields;
    if (!f.ok()) return fields;
    for (const io::FormatItem& it : f.items) {
        const bool field = it.code == 'I' || it.code == 'F' || it.code == 'G';
        if (!field && it.code != 'Q') return {};
        for (int r = 0; r < it.repeat; ++r) {
            fields.items.push_back(&it);
            fields.values += field;
            fields.width += field ? static_cast<std::size_t>(it.w) : it.literal.size();
        }
    }
    return fields;
}

void format_row(const io::Format& f, const Record_Fields& fields, std::span<const io::OutValue> v,
                std::string& out) {
    // Anything else (a value too many or too few, one of a kind the field
    // cannot take, another format) goes to the record formatter, which also
    // reports the faults.
    bool direct = !fields.items.empty() && v.size() == fields.values;
    for (std::size_t k = 0, n = 0; direct && k < fields.items.size(); ++k) {
        const char code = fields.items[k]->code;
        if (code == 'Q') continue;
        const io::Kind kind = v[n++].kind;
        direct = code == 'I' ? kind == io::Kind::integer : kind == io::Kind::real || kind == io::Kind::dreal;
    }
    if (!direct) {
        io::format_write(f, v, out, "\n");
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + fields.width + 1);
    char* p = out.data() + start;
    std::size_t n = 0;
    for (const io::FormatItem* it : fields.items) {
        if (it->code == 'Q') {
            std::memcpy(p, it->literal.data(), it->literal.size());
            p += it->literal.size();
            continue;
        }
        const io::OutValue& x = v[n++];
        if (it->code == 'I')
            io::detail::edit_i(p, it->w, x.i);
        else if (x.kind == io::Kind::real)
            it->code == 'G' ? io::detail::edit_g(p, it->w, it->d, x.f) : io::detail::edit_f(p, it->w, it->d, x.f);
        else
            it->code == 'G' ? io::detail::edit_g(p, it->w, it->d, x.d) : io::detail::edit_f(p, it->w, it->d, x.d);
        p += it->w;
    }
    *p = '\n';
}

}  // namespace zept::zelmor
