// The Hall symbol of a built group, spelt from generators picked among its
// own reduced operators, and its row in the settings catalogue.
#include "zept_string_util.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zept::crystallographic_symmetry {

namespace tab = zept::symmetry_tables;

namespace {

constexpr char dquote = '"';
constexpr Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr int max_copies = 24;  // the largest reduced set of a space group
constexpr int max_entries = 4;
constexpr std::size_t work_width = 20;
// Refusing is better than a symbol of another group.
constexpr std::string_view unspellable = " Error in generators: a translation the Hall symbol cannot write";
constexpr std::string_view wrong_group = " Error in generators: the Hall symbol found gives another group";
constexpr std::string_view unreadable = " Error in generators: the Hall symbol found cannot be read back";

// The rotations the Hall notation names, in the order they are looked up:
// one sense of each 3-, 4- and 6-fold axis and the 2-fold axes along x, y,
// z and the face diagonals.
struct Named_Rotation {
    Mat3i m;
    int order;
    char axis;
    char reference;
};

constexpr const auto& on_axis = detail::hall_axis_rotations;  // [order 2, 3, 4, 6][x, y, z]
constexpr std::array<Named_Rotation, 19> named = {{
    {on_axis[0][0], 2, 'x', ' '},
    {on_axis[0][1], 2, 'y', ' '},
    {on_axis[0][2], 2, 'z', ' '},
    {detail::hall_diagonal_2p[0], 2, '\'', 'x'},
    {detail::hall_diagonal_2p[1], 2, '\'', 'y'},
    {detail::hall_diagonal_2p[2], 2, '\'', 'z'},
    {detail::hall_diagonal_2pp[0], 2, dquote, 'x'},
    {detail::hall_diagonal_2pp[1], 2, dquote, 'y'},
    {detail::hall_diagonal_2pp[2], 2, dquote, 'z'},
    {on_axis[1][0], 3, 'x', ' '},
    {on_axis[1][1], 3, 'y', ' '},
    {on_axis[1][2], 3, 'z', ' '},
    {detail::hall_xyz_3, 3, '*', ' '},
    {on_axis[2][0], 4, 'x', ' '},
    {on_axis[2][1], 4, 'y', ' '},
    {on_axis[2][2], 4, 'z', ' '},
    {on_axis[3][0], 6, 'x', ' '},
    {on_axis[3][1], 6, 'y', ' '},
    {on_axis[3][2], 6, 'z', ' '},
}};

// Translation letters in the order they are tried.
constexpr std::string_view letters = "NABCDUVW";

bool in_table(const Mat3i& r) {
    const Mat3i minus = detail::rot_negated(r);
    return std::any_of(named.begin(), named.end(),
                       [&](const Named_Rotation& n) { return r == n.m || minus == n.m; });
}

int sum(const Vec3i& t) { return t[0] + t[1] + t[2]; }

Vec3i minus_centring(const Vec3i& t, const Vec3i& v) {
    Vec3i c;
    for (int i = 0; i < 3; ++i) c[i] = (t[i] - v[i] + 48) % 12;
    return c;
}

// The smallest representative (by component sum) of t among t and t minus
// the centring vectors of the lattice, each formed from the original t.
Vec3i reduce_by_lattice(const Vec3i& t, char lattice) {
    const auto& [a, b, c, i, r1, r2] = detail::centring_twelfths;
    auto best_of = [&](std::initializer_list<Vec3i> centrings) {
        Vec3i best = t;
        for (const Vec3i& v : centrings) {
            const Vec3i cand = minus_centring(t, v);
            if (sum(cand) < sum(best)) best = cand;
        }
        return best;
    };
    switch (lattice) {
        case 'A': return best_of({a});
        case 'B': return best_of({b});
        case 'C': return best_of({c});
        case 'I': return best_of({i});
        case 'R': return best_of({r1, r2});
        case 'F': return best_of({c, b, a});
        default: return t;
    }
}

// Up to three letters, each taking the first vector that t still holds
// whole.  False when something is left: the letters then spell another
// translation.
bool translation_letters(Vec3i t, Text<3>& symbols) {
    std::string out;
    for (int pass = 0; pass < 3 && t != Vec3i{0, 0, 0}; ++pass) {
        for (std::size_t k = 0; k < letters.size(); ++k) {
            const Vec3i& v = detail::hall_letter_vectors[detail::hall_letters.find(letters[k])];
            if (t[0] < v[0] || t[1] < v[1] || t[2] < v[2]) continue;
            out += zept::string_utilities::l_case(letters.substr(k, 1));
            for (int i = 0; i < 3; ++i) t[i] -= v[i];
            break;
        }
    }
    symbols = out;
    return t == Vec3i{0, 0, 0};
}

struct Entry {
    int order = 0;  // negative for a rotation-inversion
    char axis = ' ';
    char reference = ' ';
    Text<3> symbols;
    bool spelt = true;  // the symbols hold the whole translation
};

struct Entries {
    std::array<Entry, max_entries> e{};
    int b = 0;

    // False when the list is full.
    bool append(const Entry& x) {
        if (b >= max_entries) return false;
        e[b++] = x;
        return true;
    }
    void remove(int k) {
        for (int i = k; i + 1 < b; ++i) e[i] = e[i + 1];
        e[--b] = Entry{};
    }
    // Entry k (0-based) to position to, the entries between moving up.
    void move(int k, int to) {
        const Entry x = e[k];
        for (int i = k; i < to; ++i) e[i] = e[i + 1];
        e[to] = x;
    }
};

bool has_order(const Entry& x, int a) { return x.order == a || x.order == -a; }

// The rules that choose the entries among the sorted operators, by the
// counts of their orders, tried in this order; a rule that holds adds the
// operator as an entry, with its reference axis when `reference` says so.
struct Rule {
    bool holds;
    bool reference;
};

std::array<Rule, 4> rules(const std::array<int, 7>& count, int a, char axis, char reference) {
    const bool diag = axis == '\'' || axis == dquote;
    return {{
        {count[6] >= 1 && ((a == 6 && axis == 'z') || (a == 2 && diag && reference == 'z')), a == 2},
        {count[4] >= 1 && ((a == 4 && axis == 'z') || (a == 3 && axis == '*') || (a == 2 && axis == 'x')), false},
        {count[3] >= 1 && count[4] == 0 &&
             ((a == 3 && (axis == 'z' || axis == '*')) || (a == 2 && (axis == 'z' || axis == 'x' || diag))),
         a == 2},
        {count[2] >= 1 && count[3] == 0 && count[4] == 0 && count[6] == 0 && a == 2 && (axis == 'z' || axis == 'x'),
         false},
    }};
}

// The entry an operator makes: its order, the axis of its rotation and the
// symbols of its translation; false when the symbols cannot spell the
// translation.
bool entry_of(const Mat3i& rot, const Vec3f& tr, char lattice, Entry& x) {
    x = Entry{};
    x.order = axes_rotation(rot);
    const int a = std::abs(x.order);
    for (const Named_Rotation& r : named) {
        if (r.order == a && rot == (x.order > 0 ? r.m : detail::rot_negated(r.m))) {
            x.axis = r.axis;
            x.reference = r.reference;
            break;
        }
    }
    Vec3i t;
    for (int i = 0; i < 3; ++i) t[i] = (detail::nint12(tr[i]) + 48) % 12;
    t = reduce_by_lattice(t, lattice);
    // A screw component along a 3- or 6-fold axis is written as a subscript.
    if ((a == 3 || a == 6) && (x.axis == 'x' || x.axis == 'y' || x.axis == 'z')) {
        const int along = x.axis - 'x';
        if (t[(along + 1) % 3] == 0 && t[(along + 2) % 3] == 0) {
            const int c = t[along];
            char digit = ' ';
            if (a == 3) digit = c == 4 ? '1' : c == 8 ? '2' : ' ';
            else digit = c == 2 ? '1' : c == 4 ? '2' : c == 8 ? '4' : c == 10 ? '5' : ' ';
            if (digit != ' ') {
                x.symbols = std::string_view(&digit, 1);
                return true;
            }
        }
    }
    return translation_letters(t, x.symbols);
}

// Only one kind of diagonal axis is written: the double-quote one goes when
// the apostrophe one is about z, the apostrophe one otherwise.  After a
// body-diagonal 3-fold axis the notation's diagonal axis is the one about z;
// the two others are its products with the 3-fold axis and would spell
// another group.
void one_diagonal_kind(Entries& en) {
    if (en.b < 2) return;
    const bool star = std::any_of(en.e.begin(), en.e.begin() + en.b, [](const Entry& x) { return x.axis == '*'; });
    if (star) {
        for (int k = en.b - 1; k >= 0; --k)
            if ((en.e[k].axis == '\'' || en.e[k].axis == dquote) && en.e[k].reference != 'z') en.remove(k);
    }
    int d = -1, e = -1;
    for (int k = 0; k < en.b; ++k) {
        if (en.e[k].axis == '\'') d = k;
        if (en.e[k].axis == dquote) e = k;
    }
    if (d < 0 || e < 0) return;
    en.remove(en.e[d].reference == 'z' ? e : d);
}

// The inversion goes last and a 3-fold axis third; then the higher order
// first, a z axis first among equal orders.
void order_entries(Entries& en) {
    if (en.b == 3) {
        for (int k = 0; k < 3; ++k)
            if (has_order(en.e[k], 1) || has_order(en.e[k], 3)) en.move(k, 2);
    } else if (en.b == 4) {
        for (int k = 0; k < 4; ++k)
            if (has_order(en.e[k], 1)) en.move(k, 3);
        for (int k = 0; k < 3; ++k)
            if (has_order(en.e[k], 3)) en.move(k, 2);
    }
    if (en.b >= 2) {
        const int o1 = std::abs(en.e[0].order), o2 = std::abs(en.e[1].order);
        if (o1 < o2 || (o1 == o2 && en.e[1].axis == 'z')) std::swap(en.e[0], en.e[1]);
    }
}

// Whether the axis symbol of entry r (0-based) is written.
bool axis_written(const Entries& en, int r) {
    const Entry& x = en.e[r];
    const int o = std::abs(x.order);
    switch (r) {
        case 0: return x.axis != 'z';
        case 1: {
            if (o == 1) return false;
            if (o != 2) return true;
            const int o1 = std::abs(en.e[0].order);
            if (o1 == 2 || o1 == 4) return x.axis != 'x';
            if (o1 == 3 || o1 == 6) return x.axis != '\'';
            return false;
        }
        case 2: return o != 1 && o != 3;
        default: return false;
    }
}

void write_entries(const Entries& en, std::string& work) {
    work.resize(len_trim(work));
    for (int r = 0; r < en.b; ++r) {
        const Entry& x = en.e[r];
        work += ' ';
        if (x.order < 0) work += '-';
        work += static_cast<char>('0' + std::abs(x.order));
        if (axis_written(en, r)) work += x.axis;
        work += x.symbols.trimmed();
    }
    // With the inversion at the origin a rotation-inversion generator and
    // its rotation are the same generator, so the symbol keeps one minus
    // sign: the last one goes.  Without it the sign makes another group
    // ("P -2 -2" is P m 2 m, "P -2 2" is P 2 m m), and stays.
    if (work[0] == '-' && std::count(work.begin(), work.end(), '-') >= 2) work.erase(work.rfind('-'), 1);
    work = padded(work, work_width);
}

void store_catalogue_row(Space_Group_Type& spg, const tab::Spgr_Info_Type& row) {
    spg.number = row.number;
    spg.hm_symbol = row.hm_symbol;
    get_laue_str(row.laue_index, spg.laue_symbol);
    get_pointgroup_str(row.point_group_index, spg.point_group_symbol);
    spg.setting_choice = row.setting_choice;
    for (int i = 0; i < 3; ++i) {
        spg.asym_unit[0][i] = static_cast<float>(row.asu[i]) / 24.0F;
        spg.asym_unit[1][i] = static_cast<float>(row.asu[i + 3]) / 24.0F;
    }
}

// The operators of a group modulo whole cells, each once: the identity and
// the reduced set, their images by the inversion of the centre code, and
// all of these moved by the centring vectors.
void expand(std::span<const Mat3i> rots, std::span<const Vec3f> trs, int centre, const Vec3f& centre_at,
            std::span<const Vec3f> centrings, std::vector<Sym_Op_Type>& out) {
    auto add = [&](const Sym_Op_Type& op) {
        if (std::none_of(out.begin(), out.end(), [&](const Sym_Op_Type& o) { return equiv_symop(o, op, "P"); }))
            out.push_back(op);
    };
    std::vector<Sym_Op_Type> cell{Sym_Op_Type{identity, Vec3f{}}};
    for (std::size_t k = 0; k < rots.size(); ++k) cell.push_back(Sym_Op_Type{rots[k], trs[k]});
    const std::size_t n = cell.size();
    for (std::size_t k = 0; k < n && (centre == 0 || centre == 2); ++k) {
        const Vec3f& t = cell[k].tr;
        const Vec3f c = centre == 0 ? Vec3f{2.0F * centre_at[0], 2.0F * centre_at[1], 2.0F * centre_at[2]} : Vec3f{};
        cell.push_back(Sym_Op_Type{detail::rot_negated(cell[k].rot), Vec3f{c[0] - t[0], c[1] - t[1], c[2] - t[2]}});
    }
    for (const Vec3f& v : centrings)
        for (const Sym_Op_Type& op : cell) add(Sym_Op_Type{op.rot, Vec3f{op.tr[0] + v[0], op.tr[1] + v[1], op.tr[2] + v[2]}});
}

enum class Read_Back { same_group, other_group, unreadable };

// Whether a Hall symbol gives the group the record describes to the
// derivation: its reduced operators, centre code and lattice letter.  The
// interpreter reads no diagonal axis in first place (" P 2\""), which the
// derivation may write.  The lattice and error state that the interpreter
// and the lattice lookup set are put back.
Read_Back generates_the_record(std::string_view symbol, const Space_Group_Type& spg) {
    const bool saved_err = err_symm;
    const Text<150> saved_mess = err_symm_mess;
    const std::int32_t saved_inlat = inlat, saved_nlat = nlat;
    const auto saved_ltr = ltr;
    const Text<1> saved_lat_ch = lat_ch;

    std::vector<Sym_Op_Type> record;
    {
        const int lattice_points = std::clamp(spg.num_lattice_points, 1, max_lattice_points);
        latsym(spg.lattice_letter.view(), lattice_points - 1,
               std::span<const Vec3f>(spg.centring_vectors).subspan(1, static_cast<std::size_t>(lattice_points - 1)));
        const std::size_t n = static_cast<std::size_t>(std::clamp(spg.num_reduced_ops, 0, max_copies));
        std::array<Mat3i, max_copies> rots;
        std::array<Vec3f, max_copies> trs;
        for (std::size_t k = 0; k < n; ++k) {
            rots[k] = spg.ops[k].rot;
            trs[k] = spg.ops[k].tr;
        }
        expand(std::span(rots).first(n), std::span(trs).first(n), spg.centre_code, spg.centre_at,
               std::span<const Vec3f>(ltr).first(static_cast<std::size_t>(std::clamp(nlat, 1, max_lattice_points))),
               record);
    }

    int system = 0, centre = 0, lattice_index = 0, nops = 0, ngen = 0;
    std::array<Mat3i, 48> rots{};
    std::array<Vec3f, 48> trs{};
    Text<2> lattice_symbol;
    Vec3f centre_at{};
    init_err_symm();
    get_so_from_hall(system, centre, lattice_index, nops, rots, trs, lattice_symbol, centre_at, ngen, symbol);
    std::vector<Sym_Op_Type> given;
    const bool read = !err_symm && nops >= 1 && nops <= static_cast<int>(rots.size());
    if (read)
        expand(std::span(rots).first(static_cast<std::size_t>(nops)), std::span(trs).first(static_cast<std::size_t>(nops)),
               centre, centre_at,
               std::span<const Vec3f>(ltr).first(static_cast<std::size_t>(std::clamp(nlat, 1, max_lattice_points))),
               given);

    err_symm = saved_err;
    err_symm_mess = saved_mess;
    inlat = saved_inlat;
    nlat = saved_nlat;
    ltr = saved_ltr;
    lat_ch = saved_lat_ch;

    if (!read) return Read_Back::unreadable;
    if (given.size() != record.size()) return Read_Back::other_group;
    return std::all_of(given.begin(), given.end(),
                       [&](const Sym_Op_Type& op) {
                           return std::any_of(record.begin(), record.end(),
                                              [&](const Sym_Op_Type& o) { return equiv_symop(o, op, "P"); });
                       })
               ? Read_Back::same_group
               : Read_Back::other_group;
}

}  // namespace

void get_hallsymb_from_gener(Space_Group_Type& spg, std::optional<TextRef> text) {
    // Callers normally come straight from set_spacegroup, which fills the
    // catalogue; a caller that comes without still finds its row.
    if (tab::spgr_info.empty()) tab::set_spgr_info();
    const char lattice = spg.lattice_letter[0];
    std::string work;
    Entries entries;

    if (spg.centre_code == 0 || spg.centre_code == 1) work = std::string(1, lattice);
    else if (spg.centre_code == 2) work = std::string("-") + lattice;

    if (spg.centre_code == 0) {
        // The inversion's translation is twice the centre.
        Vec3i t;
        for (int i = 0; i < 3; ++i) t[i] = detail::nint12(2.0F * spg.centre_at[i]);
        Entry x{-1, 'z', ' ', Text<3>()};
        x.spelt = translation_letters(reduce_by_lattice(t, lattice), x.symbols);
        entries.append(x);
    }

    const int n = std::max(spg.num_reduced_ops, 0);
    if (n > max_copies) {
        // No space group has such a reduced set: refuse rather than spell a
        // symbol from a part of it.
        detail::set_error(" Error in generators: more operators than a reduced set holds");
        return;
    }
    // Rotations that the notation does not name take no part.
    std::array<Mat3i, max_copies> rot{};
    std::array<Vec3f, max_copies> tr{};
    for (int k = 0; k < n; ++k) {
        rot[k] = in_table(spg.ops[k].rot) ? spg.ops[k].rot : Mat3i{};
        tr[k] = spg.ops[k].tr;
    }
    auto order_of = [&](int k) { return std::abs(axes_rotation(rot[k])); };
    std::array<int, 7> count{};
    for (int k = 0; k < n; ++k)
        if (rot[k] != Mat3i{}) ++count[order_of(k)];
    // Highest order first, operators of one order in their sequence.
    int j = 0;
    for (int order = 6; order >= 1; --order) {
        if (count[order] == 0) continue;
        for (int k = 0; k < n; ++k) {
            if (rot[k] == Mat3i{} || order_of(k) != order) continue;
            std::swap(rot[k], rot[j]);
            std::swap(tr[k], tr[j]);
            ++j;
        }
    }

    if (j == 0) {
        entries.append(Entry{1, 'z', ' ', Text<3>()});
    } else {
        count = {};
        for (int k = 0; k < j; ++k) ++count[order_of(k)];
        // A 6-fold axis stands for the 3-fold one it holds.
        if (count[6] >= 1) count[3] = 0;
        for (int k = 0; k < j; ++k) {
            const int a = order_of(k);
            if (count[a] == 0) continue;
            Entry x;
            const bool spelt = entry_of(rot[k], tr[k], lattice, x);
            x.spelt = spelt;
            std::array<Rule, 4> chosen{{{true, false}, {false, false}, {false, false}, {false, false}}};
            if (j >= 2) chosen = rules(count, a, x.axis, x.reference);
            for (const Rule& rule : chosen) {
                if (!rule.holds) continue;
                Entry y = x;
                if (!rule.reference) y.reference = ' ';
                if (!entries.append(y)) {
                    detail::set_error(" Error in generators");
                    return;
                }
            }
        }
    }

    one_diagonal_kind(entries);
    if (std::any_of(entries.e.begin(), entries.e.begin() + entries.b, [](const Entry& x) { return !x.spelt; })) {
        detail::set_error(unspellable);
        return;
    }
    order_entries(entries);
    write_entries(entries, work);
    // The rules above pick generators by the kinds of their axes; in some
    // cells (the primitive cell of a cubic F group) the symbol they spell
    // names another group, which must not lend the record its name.
    const std::string written = work[0] != '-' ? padded(" " + work, work_width) : work;
    const Text<16> stored = written;
    // A record without a valid centre code gets no lattice symbol, and its
    // text is no Hall symbol to check.
    const bool valid_centre = spg.centre_code >= 0 && spg.centre_code <= 2;
    if (valid_centre) {
        const Read_Back check = generates_the_record(stored.view(), spg);
        if (check != Read_Back::same_group) {
            detail::set_error(check == Read_Back::unreadable ? unreadable : wrong_group);
            return;
        }
    }

    const Text<16> key = std::string_view(work).substr(0, 16);
    const auto row = std::find_if(tab::spgr_info.begin(), tab::spgr_info.end(),
                                  [&](const tab::Spgr_Info_Type& r) { return r.hall_symbol == key; });
    work = written;
    spg.hall_symbol = stored;
    if (row != tab::spgr_info.end()) store_catalogue_row(spg, *row);
    if (text) *text = work;
}

}  // namespace zept::crystallographic_symmetry
