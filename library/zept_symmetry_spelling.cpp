// The spellings of a Hermann-Mauguin symbol that the construction reads:
// the catalogue's symbol with or without its blanks, screw axes with
// underscores, the e-glide symbols of the Tables, the setting codes that ICSD
// and older CIFs write after a symbol, and the lattice letter H.  Every route
// that reads a symbol (the construction, and through it the file builders and
// the CIF reader's symbol) reads it here, so that each gives one verdict.
#include "zept_string_util.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace zept::crystallographic_symmetry {

namespace tab = zept::symmetry_tables;
namespace su = zept::string_utilities;

using detail::catalogue_form;
using detail::row_by_hall;
using detail::row_by_hm;

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The catalogue symbol that a symbol written without its blanks names
// ("P21/c", "P2_1/c", "Fd-3m:1", "R-3m:H"): the one setting whose symbol,
// blanks removed, it equals (":2" and ":H" being the settings the catalogue
// writes without a suffix), in the case a user writes it ("P 21/c").  Empty
// when the text has blanks or no setting or several match.
std::string spaced_symbol(std::string_view text) {
    if (text.empty()) return {};
    std::string key;
    const std::size_t colon = text.find(':');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Blanks around the suffix's colon are the suffix's ("Fd-3m :1").
        const bool by_colon = colon != npos && text.find_first_not_of(' ', std::min(i, colon)) == colon;
        if (c == ' ' && !by_colon && i <= colon) return {};
        if (c != '_' && c != ' ') key += c;
    }
    key = su::u_case(key);
    // A catalogue symbol without its blanks equals k.
    auto squeezed_equal = [](std::string_view symbol, std::string_view k) {
        std::size_t j = 0;
        for (char c : symbol) {
            if (c == ' ') continue;
            if (j == k.size() || k[j] != c) return false;
            ++j;
        }
        return j == k.size();
    };
    auto rows_of = [&](std::string_view k) {
        std::vector<int> rows;
        for (std::size_t r = 0; r < tab::spgr_info.size(); ++r)
            if (squeezed_equal(tab::spgr_info[r].hm_symbol.view(), k)) rows.push_back(static_cast<int>(r));
        return rows;
    };
    const std::size_t n = key.size();
    if (n > 2 && key[n - 2] == ':' && (key[n - 1] == '2' || key[n - 1] == 'H')) {
        const std::string base = key.substr(0, n - 2);
        if (!rows_of(base + (key[n - 1] == '2' ? ":1" : ":R")).empty()) key = base;
    }
    const std::vector<int> rows = rows_of(key);
    if (rows.empty()) return {};
    for (int r : rows)
        if (tab::spgr_info[r].hall_symbol != tab::spgr_info[rows[0]].hall_symbol) return {};
    std::string symbol(tab::spgr_info[rows[0]].hm_symbol.trimmed());
    for (std::size_t i = 1; i < symbol.size(); ++i)
        symbol[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[i])));
    return symbol;
}

// The row of a symbol in any form the catalogue form reads, -1 for none.
int row_by_symbol(std::string_view text) { return row_by_hm(su::u_case(catalogue_form(text, false))); }

// The settings of the five groups whose glide letter e the Tables introduced
// in 2002, as the Tables list them (blanks removed), and the catalogue symbol
// with the older letter that names the same operators; only Ccce has two
// origins.
struct E_Glide {
    std::string_view e_symbol;
    std::string_view symbol;
};
constexpr std::array<E_Glide, 24> e_glides = {{
    {"CMCE", "C m c a"}, {"CCME", "C c m b"}, {"AEMA", "A b m a"}, {"AEAM", "A c a m"}, {"BBEM", "B b c m"},
    {"BMEB", "B m a b"}, {"AEM2", "A b m 2"}, {"BME2", "B m a 2"}, {"B2EM", "B 2 c m"}, {"C2ME", "C 2 m b"},
    {"CM2E", "C m 2 a"}, {"AE2M", "A c 2 m"}, {"AEA2", "A b a 2"}, {"BBE2", "B b a 2"}, {"B2EB", "B 2 c b"},
    {"C2CE", "C 2 c b"}, {"CC2E", "C c 2 a"}, {"AE2A", "A c 2 a"}, {"CMME", "C m m a"}, {"AEMM", "A b m m"},
    {"BMEM", "B m c m"}, {"CCCE", "C c c a"}, {"AEAA", "A b a a"}, {"BBEB", "B b c b"},
}};
constexpr std::size_t first_two_origin_e_glide = 21;

// A setting code at the end of a symbol, as ICSD and older CIFs write it,
// with or without a blank before it: S and Z for the first and the second
// origin, H and R for hexagonal and rhombohedral axes, and the older
// compound codes S1 and Z1 (the first origin), HR, HS and HZ (hexagonal
// axes), RS and RZ (rhombohedral axes).  No Hermann-Mauguin symbol ends in
// one of these letters; a suffix after a colon is no code.
struct Setting_Code {
    std::size_t at = npos;  // where the code begins; npos when there is none
    char suffix = 0;        // the suffix it stands for: '1', '2', 'H' or 'R'
};

Setting_Code setting_code(std::string_view text) {
    text = trim_right(text);
    const std::size_t n = text.size();
    if (n < 2) return {};
    const char last = ascii_upper(text[n - 1]);
    const char prev = ascii_upper(text[n - 2]);
    const auto in = [](char c, std::string_view set) { return set.find(c) != npos; };
    Setting_Code code;
    if (last == '1' && in(prev, "SZ")) code = {n - 2, '1'};
    else if (in(last, "SZR") && prev == 'H') code = {n - 2, 'H'};
    else if (in(last, "SZ") && prev == 'R') code = {n - 2, 'R'};
    else if (in(last, "SZHR")) code = {n - 1, last == 'S' ? '1' : last == 'Z' ? '2' : last};
    else return {};
    const std::size_t before = code.at == 0 ? npos : text.find_last_not_of(' ', code.at - 1);
    return before == npos || text[before] == ':' ? Setting_Code{} : code;
}

// The catalogue symbol of a spelling that other programs write and the
// catalogue does not: an e-glide symbol of the Tables ("C m c e" is C m c a,
// "C c c e :1" C c c a:1), a trailing setting code ("F d -3 m S" is
// F d -3 m:1, "R -3 m H" and "R -3 m HR" R -3 m on hexagonal axes), or the
// lattice letter H for a rhombohedral group on hexagonal axes ("H 3",
// "H32").  Empty for any other text, and for a suffix that chooses nothing
// in the group it follows ("P 21/c S"), which the construction then refuses
// naming it.  A catalogue symbol has none of these marks and is returned at
// once.
std::string other_spelling(std::string_view text) {
    text = trim_right(text);
    if (text.size() < 2) return {};
    const Setting_Code code = setting_code(text);
    const bool trailing = code.at != npos;
    const bool h_lattice = ascii_upper(text[0]) == 'H';
    const bool e_glide = text.find_first_of("eE") != npos;
    if (!trailing && !h_lattice && !e_glide) return {};

    std::string base(trim_right(trailing ? text.substr(0, code.at) : text));
    std::string suffix;  // ":1", ":2", ":H" or ":R", or as written after a colon
    if (const std::size_t colon = base.find(':'); colon != std::string::npos) {
        if (trailing) return {};  // two suffixes
        std::string_view after = trim_right(std::string_view(base).substr(colon + 1));
        after = trim_left(after);
        suffix = su::u_case(after);
        suffix.insert(suffix.begin(), ':');
        base = trim_right(base.substr(0, colon));
    } else if (trailing) {
        suffix = std::string(":") + code.suffix;
    }
    if (h_lattice) {
        if (!suffix.empty() && suffix != ":H") return {};
        base[0] = 'R';
        suffix = ":H";
    }
    const bool origin_suffix = suffix == ":1" || suffix == ":2";
    const bool axes_suffix = suffix == ":H" || suffix == ":R";
    if (e_glide) {
        std::string squeezed;
        for (char c : base)
            if (c != ' ' && c != '_') squeezed += ascii_upper(c);
        const auto e = std::find_if(e_glides.begin(), e_glides.end(),
                                    [&](const E_Glide& g) { return g.e_symbol == squeezed; });
        if (e == e_glides.end()) return {};
        const bool two_origins = static_cast<std::size_t>(e - e_glides.begin()) >= first_two_origin_e_glide;
        if (!suffix.empty() && !(origin_suffix && two_origins)) return {};
        base = e->symbol;
    }
    // A suffix must choose between settings of the group: an origin choice
    // one of the groups with two (the catalogue's ":1" rows of some other
    // settings, such as P M N B:1, are no origin choice of the Tables).
    if (origin_suffix) {
        const int first = row_by_symbol(base + ":1");
        if (first < 0 || !tab::spgr_info[first].setting_choice.view().starts_with('1')) return {};
    }
    if (axes_suffix && row_by_symbol(base + ":R") < 0) return {};
    if (!suffix.empty() && !origin_suffix && !axes_suffix) return {};
    std::string form = catalogue_form(base + suffix, false);
    return row_by_hm(su::u_case(form)) >= 0 ? form : std::string();
}

}  // namespace

std::string detail::the_symbol(std::string_view text, std::size_t n) {
    return " The symbol '" + std::string(trim_right(utf8_head(text, n))) + "'";
}

// Why a symbol that the catalogue reads, followed by a word, is refused:
// the word names no setting, or chooses between settings the group does not
// have ("P 21/c S", "P 21/c S1", "P n n n Q", "P 21/c :1", "R -3 :Q").
// Empty when the text is no such symbol.
std::string detail::suffix_fault(std::string_view text) {
    text = trim_right(text);
    std::size_t cut = text.find(':');
    // A setting code after a symbol, with or without a blank; else the last
    // word.
    const Setting_Code code = cut == npos ? setting_code(text) : Setting_Code{};
    const bool coded = code.at != npos && row_by_symbol(trim_right(text.substr(0, code.at))) >= 0;
    if (cut == npos) cut = coded ? code.at : text.rfind(' ');
    if (cut == npos || cut == 0) return {};
    const std::string_view base = trim_right(text.substr(0, cut));
    std::string_view word = text.substr(cut);
    word = trim_left(word);
    if (base.empty() || word.empty()) return {};
    // A further part of a symbol ("P 1 2", "P 2 2 2 m") is no suffix.
    const bool letters =
        std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    const bool plane = word.size() == 1 && std::string_view("ABCDEMN").find(ascii_upper(word[0])) != npos;
    if (!coded && word[0] != ':' && (!letters || plane)) return {};
    if (row_by_symbol(base) < 0) return {};
    const std::string what = the_symbol(text, 40) + " ends in " + std::string(utf8_head(word, 20));
    std::string_view letter = word;
    if (letter.size() > 1 && letter[0] == ':')
        letter.remove_prefix(std::min(letter.find_first_not_of(": "), letter.size()));
    const std::string key = coded ? std::string(1, code.suffix) : su::u_case(letter);
    if (key == "S" || key == "Z" || key == "1" || key == "2")
        return what + ", an origin choice, but " + std::string(base) + " has one origin";
    if ((key == "H" || key == "R") && ascii_upper(base[0]) == 'H')
        return what + ", a choice of axes, but the lattice letter H names the hexagonal axes";
    if (key == "H" || key == "R")
        return what + ", a choice of axes, but " + std::string(base) + " is no rhombohedral group";
    return what + ", which names no setting (S, Z, :1 or :2 an origin, H, R, :H or :R the axes)";
}

// The form the catalogue gives a symbol that CIF files write with a setting
// suffix ("R -3 :H", "F d -3 m :2", "I 41/a c d :1", the suffix in either
// case and with blanks around the colon): the first origin choice and
// rhombohedral axes as ":1" and ":R" right after the symbol, the second origin
// choice and hexagonal axes without a suffix.  Compact triclinic symbols
// ("P1", "P-1") get their blank, and other compact symbols the catalogue's
// blanks unless the text is to be read as a Hall symbol.  The Tables'
// spelling of a setting that the catalogue spells otherwise gets the
// catalogue's.  Any other text is returned as it is.
std::string detail::catalogue_form(std::string_view adjusted, bool hall_mode) {
    std::string text(trim_right(adjusted));
    if (!hall_mode)
        if (std::string other = other_spelling(text); !other.empty() && row_by_hall(su::u_case(text)) < 0)
            return other;
    // "B b m b", group 66 in the bca setting as the Tables, cctbx, gemmi and
    // database CIFs write it, is the catalogue's "B A M B".
    if (!hall_mode) {
        std::string bare;
        for (char c : text)
            if (c != ' ') bare += ascii_upper(c);
        if (bare == "BBMB") return "B A M B";
    }
    // Screw axes written with an underscore ("P 1 2_1/c 1", "P 4_2/m n m")
    // are the symbol without it, where that is one of the catalogue; a Hall
    // symbol has no underscore.
    if (!hall_mode) {
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool subscript = text[i] == '_' && i > 0 && i + 1 < text.size() &&
                                   std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                                   std::isdigit(static_cast<unsigned char>(text[i + 1]));
            if (!subscript) plain += text[i];
        }
        if (plain.size() != text.size())
            if (std::string form = catalogue_form(plain, false); row_by_hm(su::u_case(form)) >= 0) return form;
    }
    // Catalogue symbols have blanks between their parts.
    const bool compact = trim_right(std::string_view(text).substr(0, text.find(':'))).find(' ') == std::string::npos;
    if (!hall_mode && compact && row_by_hm(su::u_case(text)) < 0)
        if (std::string spaced = spaced_symbol(text); !spaced.empty()) text = spaced;
    const std::string upper = su::u_case(text);
    std::string form;
    if (const auto colon = text.find(':'); colon != std::string::npos) {
        const std::string base(trim_right(text.substr(0, colon)));
        std::string_view suffix = std::string_view(upper).substr(colon + 1);
        suffix = trim_left(suffix);
        const std::string base_upper = su::u_case(base);
        if (suffix == "1" || suffix == "R") form = base + ":" + std::string(suffix);
        else if (suffix == "2" && row_by_hm(base_upper + ":1") >= 0) form = base;
        else if (suffix == "H" && row_by_hm(base_upper + ":R") >= 0) form = base;
    } else if (upper.size() >= 2 && (upper.substr(1) == "1" || upper.substr(1) == "-1")) {
        form = text.substr(0, 1) + " " + text.substr(1);
    }
    return !form.empty() && row_by_hm(su::u_case(form)) >= 0 ? form : text;
}

std::string detail::setting_suffix_form(std::string_view text) {
    const std::string_view written = trim_right(text);
    const Setting_Code code = setting_code(written);
    // A trailing H, the axes a symbol names without a suffix, stays as
    // written; so does a code that chooses nothing in its group, which the
    // construction then refuses quoting the text.
    const bool lone_h = code.suffix == 'H' && code.at + 1 == written.size();
    if (code.at != npos && tab::spgr_info.empty()) tab::set_spgr_info();
    if (code.at == npos || lone_h || other_spelling(written).empty()) return std::string(written);
    return std::string(written.substr(0, code.at)) + ':' + code.suffix;
}

}  // namespace zept::crystallographic_symmetry
