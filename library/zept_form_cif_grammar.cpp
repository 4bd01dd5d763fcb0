// The tokens of a CIF by its grammar: data blocks, data names, values, loops,
// text fields and comments, read once for every CIF reader of the module.
#include "zept_form_cif.hpp"

#include <cctype>
#include <string>

namespace zept::io_formats::detail {

namespace {

bool space(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Whether `word` begins with `key` (lower case), without regard to case.
bool starts(std::string_view word, std::string_view key) {
    if (word.size() < key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (lower(word[i]) != key[i]) return false;
    return true;
}

Cif_Kind kind_of(std::string_view word) {
    if (word[0] == '_') return Cif_Kind::name;
    if (word.size() == 5 && starts(word, "loop_")) return Cif_Kind::loop;
    if (starts(word, "data_")) return Cif_Kind::block;
    if (starts(word, "save_")) return Cif_Kind::save;
    if (word.size() == 7 && starts(word, "global_")) return Cif_Kind::global;
    if (word.size() == 5 && starts(word, "stop_")) return Cif_Kind::stop;
    return Cif_Kind::value;
}

// Places each token in the structure of the text as it comes: the value of
// an item, a name or value of a loop, or a stray.
class Builder {
public:
    explicit Builder(Cif_Text& t) : text_(t) {}

    void add(Cif_Token token) {
        const std::size_t at = text_.tokens.size();
        switch (token.kind) {
        case Cif_Kind::name:
            if (state_ == State::header) {
                token.loop = current_;
            } else {
                close(at);
                state_ = State::item;
            }
            break;
        case Cif_Kind::value:
            if (state_ == State::header && text_.loops.back().names < at) {
                text_.loops.back().values = at;
                state_ = State::rows;
            }
            if (state_ == State::rows) {
                token.loop = current_;
            } else if (state_ == State::item) {
                token.loop = -1;
                state_ = State::none;
            } else {
                token.loop = -2;
                state_ = State::none;
            }
            break;
        case Cif_Kind::loop:
            close(at);
            text_.loops.push_back({at + 1, at + 1, at + 1});
            current_ = static_cast<int>(text_.loops.size()) - 1;
            state_ = State::header;
            break;
        default:
            close(at);
            state_ = State::none;
            break;
        }
        text_.tokens.push_back(token);
    }

    void finish() { close(text_.tokens.size()); }

private:
    enum class State : std::uint8_t { none, item, header, rows };

    // A loop ends at the token `at`.
    void close(std::size_t at) {
        if (state_ == State::header) text_.loops.back().values = at;
        if (state_ == State::header || state_ == State::rows) text_.loops.back().end = at;
        state_ = State::none;
    }

    Cif_Text& text_;
    State state_ = State::none;
    int current_ = -1;
};

}  // namespace

Cif_Text::Cif_Text(CTextSpan filevar, int first, int last) {
    last = std::min(last, static_cast<int>(filevar.size()));
    first = std::max(first, 1);
    Builder builder(*this);
    // Most lines of a large file are rows of some ten values.
    if (last >= first) tokens.reserve(static_cast<std::size_t>(last - first + 1) * 10);
    for (int i = first; i <= last; ++i) {
        std::string_view line = trim_right(filevar[static_cast<std::size_t>(i) - 1]);
        std::size_t pos = 0;
        if (line.starts_with(';')) {
            // A text field: the rest of this line and every line up to the
            // one that begins with ";", whatever they hold.
            const int opened = i;
            std::string& field = fields_.emplace_back(line.substr(1));
            while (i < last && !filevar[static_cast<std::size_t>(i)].starts_with(';')) {
                field += '\n';
                field += trim_right(filevar[static_cast<std::size_t>(i)]);
                ++i;
            }
            builder.add({field, opened, Cif_Kind::value, ';'});
            if (i >= last) {
                open_field = opened;
                break;
            }
            ++i;
            line = trim_right(filevar[static_cast<std::size_t>(i) - 1]);
            pos = 1;
        }
        const std::size_t n = line.size();
        while (pos < n) {
            while (pos < n && space(line[pos])) ++pos;
            if (pos >= n || line[pos] == '#') break;
            const char c = line[pos];
            if (c == '\'' || c == '"') {
                // The same quote followed by a blank or the end closes it.
                std::size_t k = pos + 1;
                while (k < n && !(line[k] == c && (k + 1 == n || space(line[k + 1])))) ++k;
                builder.add({line.substr(pos + 1, std::min(k, n) - pos - 1), i, Cif_Kind::value, c});
                pos = k + 1;
            } else {
                std::size_t k = pos;
                while (k < n && !space(line[k])) ++k;
                const std::string_view word = line.substr(pos, k - pos);
                builder.add({word, i, kind_of(word), 0});
                pos = k;
            }
        }
    }
    builder.finish();
}

bool is_name(std::string_view token, std::string_view name) {
    if (token.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char t = token[i];
        if (lower(t) != lower(name[i]) && !(t == '.' && name[i] == '_')) return false;
    }
    return true;
}

std::size_t find_item(const Cif_Block& block, std::string_view name) {
    for (std::size_t i = block.begin; i < block.end; ++i) {
        const Cif_Token& t = block[i];
        if (t.kind == Cif_Kind::name && t.loop < 0 && is_name(t.text, name)) return i;
    }
    return std::string_view::npos;
}

std::vector<const Cif_Token*> item_values(const Cif_Block& block, std::size_t at, bool same_line) {
    std::vector<const Cif_Token*> values;
    if (at + 1 >= block.end || block[at + 1].kind != Cif_Kind::value || block[at + 1].loop != -1) return values;
    const int line = block[at + 1].line;
    for (std::size_t i = at + 1; i < block.end && block[i].kind == Cif_Kind::value; ++i) {
        if (same_line && block[i].line != line) break;
        values.push_back(&block[i]);
    }
    return values;
}

std::string joined(const std::vector<const Cif_Token*>& values) {
    std::string text;
    for (const Cif_Token* v : values) {
        if (!text.empty()) text += ' ';
        text += v->text;
    }
    return text;
}

int find_column(const Cif_Block& block, std::string_view name, std::size_t& column) {
    const std::vector<Cif_Loop>& loops = block.text->loops;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const Cif_Loop& loop = loops[l];
        if (loop.names < block.begin || loop.names >= block.end) continue;
        for (std::size_t i = loop.names; i < loop.values; ++i) {
            if (is_name(block[i].text, name)) {
                column = i - loop.names;
                return static_cast<int>(l);
            }
        }
    }
    return -1;
}

bool unknown(const Cif_Token& value) { return value.quote == 0 && (value.text == "?" || value.text == "."); }

std::string loop_fault(const Cif_Text& text, const Cif_Loop& loop) {
    const std::size_t columns = loop.columns();
    if (columns == 0 || loop.count() % columns == 0) return {};
    const Cif_Token& name = text.tokens[loop.names];
    return "the loop of " + std::string(name.text) + " (line " + std::to_string(name.line) + ") holds " +
           std::to_string(loop.count()) + " values, not a whole number of rows of " + std::to_string(columns);
}

}  // namespace zept::io_formats::detail
