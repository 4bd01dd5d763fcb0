// The tokens of a CIF by its grammar: data blocks, data names, values, loops,
// text fields and comments, read once for every CIF reader of the module.
#include "zept_form_cif.hpp"

#include <algorithm>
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

// A text shown in a message: its first line, cut to 40 bytes between characters.
std::string shown(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    return text.size() > 40 ? std::string(utf8_head(text, 40)) + "..." : std::string(text);
}

// Places each token in the structure of the text as it comes: the value of
// an item, a name or value of a loop, or a stray; marks the tokens of save
// frames and notes where the text first breaks the grammar.
class Builder {
public:
    explicit Builder(Cif_Text& t) : text_(t) {}

    void add(Cif_Token token) {
        const std::size_t at = text_.tokens.size();
        token.framed = frame_ > 0;
        switch (token.kind) {
        case Cif_Kind::name:
            if (state_ == State::header) {
                token.loop = current_;
            } else {
                close(at);
                state_ = State::item;
                name_ = at;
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
                stray(token);
            }
            break;
        case Cif_Kind::loop:
            close(at);
            text_.loops.push_back({at + 1, at + 1, at + 1, frame_ > 0});
            current_ = static_cast<int>(text_.loops.size()) - 1;
            state_ = State::header;
            break;
        case Cif_Kind::save:
            close(at);
            token.framed = true;
            save(token);
            break;
        case Cif_Kind::block:
            close(at);
            open_frame();
            break;
        default:
            close(at);
            break;
        }
        text_.tokens.push_back(token);
    }

    void finish() {
        close(text_.tokens.size());
        open_frame();
    }

    // The first place where the text breaks the grammar is the one reported.
    void fault(std::string message) {
        if (text_.fault.empty()) text_.fault = std::move(message);
    }

private:
    enum class State : std::uint8_t { none, item, header, rows };

    // A loop ends at the token `at`; so does the wait for an item's value.
    void close(std::size_t at) {
        if (state_ == State::item) no_value();
        if (state_ == State::header) text_.loops.back().values = at;
        if (state_ == State::header || state_ == State::rows) text_.loops.back().end = at;
        state_ = State::none;
    }

    // The breaks of the grammar and the save frames, rare and kept out of
    // the way of the tokens of a large file.
    [[gnu::cold, gnu::noinline]] void stray(const Cif_Token& value) {
        fault("A value has no data name: '" + shown(value.text) + "' on line " + std::to_string(value.line));
    }

    [[gnu::cold, gnu::noinline]] void no_value() {
        const Cif_Token& name = text_.tokens[name_];
        fault("A data name has no value: " + shown(name.text) + " on line " + std::to_string(name.line));
    }

    // "save_name" opens a frame, "save_" closes it.
    [[gnu::cold, gnu::noinline]] void save(const Cif_Token& word) {
        if (word.text.size() > 5) {
            if (frame_ > 0)
                fault("A save frame opens inside another: " + shown(word.text) + " on line " +
                      std::to_string(word.line));
            frame_ = word.line;
            frame_name_ = word.text;
        } else {
            if (frame_ == 0) fault("No save frame is open: save_ on line " + std::to_string(word.line));
            frame_ = 0;
        }
    }

    // A frame still open where a block or the text ends.
    void open_frame() {
        if (frame_ > 0)
            fault("A save frame is not closed: " + shown(frame_name_) + " on line " + std::to_string(frame_));
        frame_ = 0;
    }

    Cif_Text& text_;
    State state_ = State::none;
    int current_ = -1;
    std::size_t name_ = 0;         // the name that waits for its value
    int frame_ = 0;                // the line of the open save frame; 0 when none
    std::string_view frame_name_;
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
                builder.fault("A text field is not closed: the one opened on line " + std::to_string(opened));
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
                if (k >= n) builder.fault("A quoted value is not closed: the one opened on line " + std::to_string(i));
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
        if (t.kind == Cif_Kind::name && t.loop < 0 && !t.framed && is_name(t.text, name)) return i;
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

const Cif_Token* item_value(const Cif_Block& block, std::size_t at) {
    if (at + 1 >= block.end || block[at + 1].kind != Cif_Kind::value || block[at + 1].loop != -1) return nullptr;
    // Values on its line that follow it with no name of their own ("P 21/c"
    // unquoted) leave its value in doubt.
    if (at + 2 < block.end && block[at + 2].kind == Cif_Kind::value && block[at + 2].loop == -2 &&
        block[at + 2].line == block[at + 1].line)
        return nullptr;
    return &block[at + 1];
}

std::string value_text(const Cif_Token& value) {
    if (value.quote != ';') return std::string(value.text);
    std::string text;
    const std::string_view field = value.text;
    for (std::size_t i = 0; i <= field.size();) {
        const std::size_t j = std::min(field.find('\n', i), field.size());
        const std::string_view part = adjusted(field.substr(i, j - i));
        if (!part.empty()) {
            if (!text.empty()) text += ' ';
            text += part;
        }
        i = j + 1;
    }
    return text;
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
        if (loop.framed || loop.names < block.begin || loop.names >= block.end) continue;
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
