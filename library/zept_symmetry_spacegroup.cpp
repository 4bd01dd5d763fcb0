// The space-group construction driver: reads the description's spelling
// (zept_symmetry_spelling.cpp), chooses a route for it, lets its interpreter
// build the reduced set, and completes the record with the catalogue data,
// the inversion and centring images, the operator texts, Laue class, point
// group and the special Wyckoff positions.
#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace zept::crystallographic_symmetry {

namespace tab = zept::symmetry_tables;
namespace su = zept::string_utilities;
namespace mg = zept::math_general;

namespace {

constexpr int max_interpreted = 48;  // operators an interpreter may return
// Generators read from texts: as many as the record holds, so that the whole
// operator list of a file (192 for a centric F group) can be given.
constexpr int max_generator_texts = max_ops;

constexpr std::array<std::string_view, 3> centro = {"Centric (-1 not at origin)", "Acentric",
                                                    "Centric (-1 at origin)"};
// Catalogue symbols built from their Hall symbol whatever the route: the
// Hermann-Mauguin interpreter gives them the operators of another type (B A
// M B, C 4 2 21, C -4 B 2, F -4 D 2) or another origin (the three P 21 M N
// settings) than their number and Hall symbol name.
constexpr std::array<std::string_view, 7> hall_built = {"P N M 21", "P 21 N M", "P M 21 N", "B A M B",
                                                        "C 4 2 21", "C -4 B 2", "F -4 D 2"};

enum class Route { hms, hal, itc, gen, fix, unknown };

// What an interpreter returns.
struct Interpreted {
    // Values no table has a row for, kept when an interpreter fails first.
    int system = 0;
    int centre = -1;
    int lattice = 0;
    int nops = 0;
    std::array<Mat3i, max_generator_texts> rots{};
    std::array<Vec3f, max_generator_texts> trs{};
    Text<2> lattice_symbol = "?";
    Vec3f centre_at{};
    int ngen = 0;
};

// Number of generators, without the inversion and the lattice, of the
// groups of each number.
int generators_of_number(int number) {
    if (number < 1 || number > 230) return 0;
    if (number <= 2) return 0;
    if (number <= 15) return 1;
    if (number <= 74) return 2;
    if (number <= 88) return 1;
    if (number <= 142) return 2;
    if (number <= 148) return 1;
    if (number <= 167) return 2;
    if (number <= 176) return 1;
    if (number <= 194) return 2;
    return 3;
}

// The first row of each key of a catalogue table, found through a map made
// once: the tables are always filled from the same generated rows (the map
// is made again only when a table is filled after a first look-up).
class First_Rows {
public:
    template <class Row, class Key>
    std::optional<std::size_t> find(const std::vector<Row>& table, std::string_view key, Key&& key_of) {
        if (filled_ != table.size()) {
            rows_.clear();
            for (std::size_t k = 0; k < table.size(); ++k) rows_.emplace(key_of(table[k]), k);
            filled_ = table.size();
        }
        const auto row = rows_.find(std::string(key));
        return row == rows_.end() ? std::nullopt : std::optional<std::size_t>(row->second);
    }

private:
    std::unordered_map<std::string, std::size_t> rows_;
    std::size_t filled_ = 0;
};

}  // namespace

int detail::row_by_hm(std::string_view work) {
    // The whole text: a catalogue symbol followed by more is no symbol of it.
    if (len_trim(work) > 12) return -1;
    const Text<12> key = work.substr(0, std::min<std::size_t>(work.size(), 12));
    for (std::size_t k = 0; k < tab::spgr_info.size(); ++k)
        if (tab::spgr_info[k].hm_symbol == key) return static_cast<int>(k);
    return -1;
}

int detail::row_by_hall(std::string_view text) {
    // The whole text: a catalogue symbol followed by more is another symbol.
    if (len_trim(text) > 16) return -1;
    static First_Rows by_hall;  // the catalogue's Hall symbols in upper case
    const auto row = by_hall.find(tab::spgr_info, trim_right(text), [](const tab::Spgr_Info_Type& info) {
        return su::u_case(info.hall_symbol.trimmed());
    });
    return row ? static_cast<int>(*row) : -1;
}

namespace {

bool built_from_hall(int row) {
    return std::find(hall_built.begin(), hall_built.end(), tab::spgr_info[row].hm_symbol.trimmed()) !=
           hall_built.end();
}

int row_by_number(int number) {
    for (std::size_t k = 0; k < tab::spgr_info.size(); ++k)
        if (tab::spgr_info[k].number == number) return static_cast<int>(k);
    return -1;
}

// Reads the first count texts given as operators.  More texts than the
// route takes (`limit`) or a text that is no operator is an error naming
// it.
bool read_operators(CTextSpan texts, int count, Interpreted& it, std::string_view route,
                    int limit = max_interpreted) {
    const int n = std::clamp(count, 0, static_cast<int>(texts.size()));
    if (n > limit) {
        std::string message(" ");
        message.append(route).append(" takes at most ").append(std::to_string(limit));
        detail::set_error(message.append(" operator texts: ").append(std::to_string(n)).append(" given"));
        return false;
    }
    for (int k = 0; k < n; ++k) {
        const std::string text(trim_right(utf8_head(texts[k], 60)));
        read_xsym(texts[k], 1, it.rots[k], &it.trs[k]);
        if (err_symm) {
            detail::set_error(" Operator " + std::to_string(k + 1) + " (" + text + ") is not understood:" +
                              std::string(err_symm_mess.trimmed()));
            return false;
        }
        // Read as written, a coefficient beyond 9 has no place in the record.
        for (const auto& row : it.rots[k])
            if (std::any_of(row.begin(), row.end(), [](int c) { return c < -9 || c > 9; })) {
                detail::set_error(" Operator " + std::to_string(k + 1) + " (" + text +
                                  ") has a coefficient beyond 9: a record holds one digit a coefficient");
                return false;
            }
        // A decimal stands for its twelfth; the interpreters refuse any
        // other translation.
        for (float& t : it.trs[k])
            if (detail::in_twelfths(t)) t = static_cast<float>(detail::nint12(t)) / 12.0F;
    }
    it.nops = n;
    return true;
}

// The catalogue fields of a row.
void store_row(Space_Group_Type& spg, int row) {
    const tab::Spgr_Info_Type& info = tab::spgr_info[detail::identity_row(row)];
    spg.number = info.number;
    spg.hm_symbol = info.hm_symbol;
    spg.hall_symbol = info.hall_symbol;
    spg.setting_choice = info.setting_choice;
    get_laue_str(info.laue_index, spg.laue_symbol);
    get_pointgroup_str(info.point_group_index, spg.point_group_symbol);
    for (int i = 0; i < 3; ++i) {
        spg.asym_unit[0][i] = static_cast<float>(info.asu[i]) / 24.0F;
        spg.asym_unit[1][i] = static_cast<float>(info.asu[i + 3]) / 24.0F;
    }
}

void store_system(Space_Group_Type& spg, const Interpreted& it) {
    if (it.system >= 1 && it.system <= static_cast<int>(tab::sys_cry.size()))
        spg.crystal_system = tab::sys_cry[it.system - 1];
}

// The lattice and the centrosymmetry from the interpreter and the lattice
// state it left.
void store_lattice(Space_Group_Type& spg, const Interpreted& it) {
    spg.lattice_letter = lat_ch;
    spg.num_lattice_points = nlat;
    spg.centring_vectors = ltr;
    if (it.lattice >= 1 && it.lattice <= static_cast<int>(tab::latt.size()))
        spg.lattice_text = tab::latt[it.lattice - 1];
    spg.lattice_symbol = it.lattice_symbol;
    spg.centre_code = it.centre;
    if (it.centre >= 0 && it.centre <= 2) spg.centrosymmetry = centro[it.centre];
    spg.centre_at = it.centre_at;
}

// A Hall symbol as the catalogue spells it, in whatever case it was
// written: the lattice letter upper case, the rest lower case, and a blank
// before the change of basis, so that other programs read the text back to
// the same operators.
std::string catalogue_spelling(std::string_view hall) {
    std::string out = su::l_case(trim_right(hall));
    if (const std::size_t lattice = out.find_first_not_of(" -"); lattice != std::string::npos)
        out[lattice] = ascii_upper(out[lattice]);
    if (const std::size_t open = out.find('('); open != std::string::npos && open > 0 && out[open - 1] != ' ')
        out.insert(open, " ");
    return out;
}

// The positions a record built from a Hall symbol with a change of basis,
// "H (V)", lists: those of a record built from H, carried by V letter for
// letter (none when one of them cannot be written in the new setting).
// They are the group's own only when the whole cells of the new setting are
// translations of H already; where they are not, the group holds more
// translations than H, and more lattice points than H's density gives.
struct Kept_Positions {
    std::vector<std::string> reps;
    long double lattice_points = 0;  // of the new cell, H's lattice carried
};
std::optional<Kept_Positions> kept_positions(std::string_view hall);

// Returns the positions the symbol keeps (kept_positions) for a symbol the
// catalogue lacks.
std::optional<Kept_Positions> hall_route(Space_Group_Type& spg, Interpreted& it, std::string_view work, int row) {
    const std::string spelled = row < 0 ? catalogue_spelling(work) : std::string();
    if (spelled.size() > spg.hall_symbol.size()) {
        detail::set_error(" The Hall symbol is longer than the " + std::to_string(spg.hall_symbol.size()) +
                          " characters a record holds");
        return std::nullopt;
    }
    // Built before the group itself: building H sets the module's lattice.
    std::optional<Kept_Positions> positions = row < 0 ? kept_positions(work) : std::nullopt;
    get_so_from_hall(it.system, it.centre, it.lattice, it.nops, it.rots, it.trs, it.lattice_symbol, it.centre_at,
                     it.ngen, work);
    if (row >= 0) store_row(spg, row);
    else spg.hall_symbol = spelled;
    store_system(spg, it);
    spg.setting_type = "Generated from Hall symbol";
    store_lattice(spg, it);
    spg.num_generators = std::max(it.ngen, 0);
    return positions;
}

void hms_route(Space_Group_Type& spg, Interpreted& it, std::string_view description, Text<20>& work, int row) {
    const auto colon = description.find(':');
    it.centre_at = {0.0F, 0.0F, 0.0F};
    // A suffix is a catalogue setting's (construct refuses any other).
    if (colon == std::string_view::npos) {
        get_so_from_hms(it.system, it.centre, it.lattice, it.nops, it.rots, it.trs, it.lattice_symbol,
                        Text<20>(description));
    } else if (row >= 0) {
        work = tab::spgr_info[row].hall_symbol;
        get_so_from_hall(it.system, it.centre, it.lattice, it.nops, it.rots, it.trs, it.lattice_symbol,
                         it.centre_at, it.ngen, work);
    }
    if (row >= 0) {
        store_row(spg, row);
    } else {
        spg.hm_symbol = Text<20>(description);
        spg.num_generators = 0;
    }
    store_system(spg, it);
    if (colon != std::string_view::npos && row >= 0) {
        spg.setting_type = "Generated from Hall symbol";
        spg.num_generators = std::max(it.ngen, 0);
    } else {
        spg.setting_type = "IT (Generated from Hermann-Mauguin symbol)";
        if (row >= 0) spg.num_generators = generators_of_number(spg.number);
    }
    store_lattice(spg, it);
}

// The generator list of the International Tables, split at its ";".
bool read_it_generators(std::string_view list, Interpreted& it) {
    const std::size_t end = len_trim(list);
    std::array<Text<20>, max_interpreted> pieces;
    int n = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t semi = list.substr(0, end).find(';', start);
        std::string_view piece;
        if (semi == std::string_view::npos) {
            // The last piece is taken as it stands, the whole list when it
            // holds no ";".
            piece = start == 0 ? list : list.substr(start);
        } else {
            piece = list.substr(start, semi - start);
            piece = trim_left(piece);
        }
        if (n < max_interpreted) pieces[n++] = piece;
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    if (!read_operators(pieces, n, it, "ITC")) return false;
    it.ngen = n;
    return true;
}

void generator_route(Space_Group_Type& spg, Interpreted& it, Text<20>& work) {
    get_so_from_gener(it.system, it.centre, it.lattice, it.nops, it.rots, it.trs, it.lattice_symbol, it.centre_at,
                      it.ngen, work);
    store_system(spg, it);
    store_lattice(spg, it);
    spg.num_generators = std::max(it.ngen, 0);
}

// ---------------------------------------------------------------------------
// Completion

void add_images(Space_Group_Type& spg, const Interpreted& it, bool fix) {
    const int n = spg.num_reduced_ops;
    if (fix) {
        spg.multiplicity = n;
        return;
    }
    int m = n;
    if (spg.centre_code == 0 || spg.centre_code == 2) {
        for (int i = 0; i < n; ++i) {
            Sym_Op_Type& op = spg.ops[n + i];
            const Vec3f& t = it.trs[i];
            op.rot = detail::rot_negated(it.rots[i]);
            if (spg.centre_code == 0)
                op.tr = mg::modulo_lat(Vec3f{2.0F * spg.centre_at[0] - t[0], 2.0F * spg.centre_at[1] - t[1],
                                             2.0F * spg.centre_at[2] - t[2]});
            else
                op.tr = mg::modulo_lat(Vec3f{-t[0], -t[1], -t[2]});
        }
        m = 2 * n;
    } else if (spg.centre_code != 1) {
        return;  // no centre code: no operators beyond the reduced set count
    }
    // One block per further lattice point, as far as the record holds them.
    int blocks = 1;
    for (int k = 2; k <= std::min(spg.num_lattice_points, max_lattice_points) && (k * m) <= max_ops; ++k, ++blocks) {
        const Vec3f& c = spg.centring_vectors[k - 1];
        for (int j = 0; j < m; ++j) {
            const Sym_Op_Type& op = spg.ops[j];
            Sym_Op_Type& image = spg.ops[(k - 1) * m + j];
            image.rot = op.rot;
            image.tr = mg::modulo_lat(Vec3f{op.tr[0] + c[0], op.tr[1] + c[1], op.tr[2] + c[2]});
        }
    }
    spg.multiplicity = m * blocks;
}

// The Wyckoff row of a symbol, nullptr when the table has none.
const tab::Wyckoff_Info_Type* wyckoff_keyed(std::string_view key) {
    static First_Rows by_symbol;
    const auto row = by_symbol.find(tab::wyckoff_info, trim_right(key.substr(0, std::min<std::size_t>(key.size(), 12))),
                                    [](const tab::Wyckoff_Info_Type& w) { return std::string(w.hm_symbol.trimmed()); });
    return row ? &tab::wyckoff_info[*row] : nullptr;
}

// The Wyckoff row of catalogue row `row`: the one keyed by its symbol, else
// the one keyed by the first catalogue symbol of the same Hall symbol, which
// names the same operators.  The table keys one spelling of each setting
// ("P 21/C"), while the number, the Hall symbol and the full symbol settle
// on another ("P 1 21/C 1").
//
// Each row's is looked up once and its place kept: both tables are always
// filled from the same generated rows, whenever they are set.
const tab::Wyckoff_Info_Type* wyckoff_of_row(int row) {
    if (row < 0 || row >= static_cast<int>(tab::spgr_info.size()) || tab::wyckoff_info.empty()) return nullptr;
    auto look_up = [row]() -> const tab::Wyckoff_Info_Type* {
        if (const auto* w = wyckoff_keyed(tab::spgr_info[row].hm_symbol.view())) return w;
        const Text<16>& hall = tab::spgr_info[row].hall_symbol;
        for (const tab::Spgr_Info_Type& info : tab::spgr_info)
            if (info.hall_symbol == hall)
                if (const auto* w = wyckoff_keyed(info.hm_symbol.view())) return w;
        return nullptr;
    };
    static std::vector<int> place;  // of each row in wyckoff_info; -1 none, -2 not looked up yet
    if (place.size() != tab::spgr_info.size()) place.assign(tab::spgr_info.size(), -2);
    int& p = place[static_cast<std::size_t>(row)];
    if (p == -2) {
        const tab::Wyckoff_Info_Type* w = look_up();
        p = w ? static_cast<int>(w - tab::wyckoff_info.data()) : -1;
    }
    return p < 0 || p >= static_cast<int>(tab::wyckoff_info.size()) ? nullptr : &tab::wyckoff_info[static_cast<std::size_t>(p)];
}

// The Wyckoff row of a built group: the one keyed by its symbol, else that
// of its catalogue row.
const tab::Wyckoff_Info_Type* wyckoff_row(const Space_Group_Type& spg, int row) {
    if (const auto* w = wyckoff_keyed(spg.hm_symbol.view())) return w;
    return wyckoff_of_row(row);
}

std::vector<std::string> representatives_of(const tab::Wyckoff_Info_Type& row) {
    std::vector<std::string> reps;
    for (int j = 0; j < std::clamp(row.num_positions, 0, max_wyckoff_positions); ++j)
        reps.emplace_back(row.representatives[j].trimmed());
    return reps;
}

// The positions of representatives given in the group's own setting.
void fill_positions(Space_Group_Type& spg, const std::vector<std::string>& reps) {
    spg.wyckoff.num_positions = std::min(static_cast<int>(reps.size()), max_wyckoff_positions);
    for (int j = 0; j < spg.wyckoff.num_positions; ++j) {
        Wyckoff_Position_Type& pos = spg.wyckoff.positions[j];
        wyckoff_orbit(spg, reps[j], pos.orbit_size, pos.orbit);
        pos.multiplicity = pos.orbit_size * spg.num_lattice_points;
    }
}

// The representatives of a row of the Wyckoff table as read, each row read
// once.
const std::vector<detail::Representative>& read_representatives(const tab::Wyckoff_Info_Type& row) {
    static std::vector<std::vector<detail::Representative>> read;  // by place in the table
    static std::vector<bool> done;
    if (read.size() != tab::wyckoff_info.size()) {
        read.assign(tab::wyckoff_info.size(), {});
        done.assign(tab::wyckoff_info.size(), false);
    }
    const auto k = static_cast<std::size_t>(&row - tab::wyckoff_info.data());
    if (!done[k]) {
        for (const std::string& rep : representatives_of(row)) read[k].push_back(detail::read_representative(rep));
        done[k] = true;
    }
    return read[k];
}

// Representatives (as read or as texts) carried by a change of basis; none
// when one of them cannot be written in the new setting.
template <class Representative>
std::vector<std::string> carried(const std::vector<Representative>& reps, const detail::Exact_Affine& to_group) {
    std::vector<std::string> out;
    for (const Representative& rep : reps) {
        out.push_back(detail::carried_representative(rep, to_group));
        if (out.back().empty()) return {};
    }
    return out;
}

// The Wyckoff row of the reference setting of a type, nullptr for none.
const tab::Wyckoff_Info_Type* reference_wyckoff(int number) {
    // The reference settings' catalogue rows, found once.
    static const std::vector<int> references = [] {
        std::vector<int> out(tab::num_space_groups);
        for (int n = 1; n <= tab::num_space_groups; ++n)
            out[static_cast<std::size_t>(n - 1)] = detail::reference_row_of(n);
        return out;
    }();
    if (number < 1 || number > tab::num_space_groups) return nullptr;
    return wyckoff_of_row(references[static_cast<std::size_t>(number - 1)]);
}

// The reference setting's representatives carried into the group's setting;
// none when one of them cannot be written there.
std::vector<std::string> carried_positions(const detail::Type_Identity& id) {
    const tab::Wyckoff_Info_Type* row = reference_wyckoff(id.number);
    return row ? carried(read_representatives(*row), id.from_reference) : std::vector<std::string>{};
}

// The Wyckoff row of a record of catalogue row `row` (wyckoff_row after
// store_row), nullptr when the table has none.
const tab::Wyckoff_Info_Type* catalogue_wyckoff(int row) {
    const tab::Wyckoff_Info_Type* w = nullptr;
    if (const int named = detail::identity_row(row); named != row)
        w = wyckoff_keyed(tab::spgr_info[named].hm_symbol.view());
    return w != nullptr ? w : wyckoff_of_row(row);
}

// The positions of a catalogue setting that the Wyckoff table lacks: its
// reference setting's, carried by the change of basis the International
// Tables fix for the setting, so that every position keeps the Tables'
// letter.  The change that an identification of the operators finds may be
// another one, which gives the same positions under other letters.  Each
// row's are carried once.
const std::vector<std::string>& setting_positions(int row) {
    static std::vector<std::vector<std::string>> carried_rows(tab::num_spgr_info);
    static std::vector<bool> done(tab::num_spgr_info, false);
    static const std::vector<std::string> none;
    if (row < 0 || row >= tab::num_spgr_info || tab::spgr_info.empty()) return none;
    const auto k = static_cast<std::size_t>(row);
    if (!done[k]) {
        // A row that the catalogue lists under another number than its
        // operators' is named by the row of theirs.
        const int number = tab::spgr_info[static_cast<std::size_t>(detail::identity_row(row))].number;
        detail::Exact_Affine v;
        if (const tab::Wyckoff_Info_Type* w = reference_wyckoff(number);
            w != nullptr && detail::read_hall_change_of_basis(tab::setting_basis[k].trimmed(), v))
            carried_rows[k] = carried(read_representatives(*w), v);
        done[k] = true;
    }
    return carried_rows[k];
}

// The whole operator list of a Hall symbol, modulo whole cells; false when
// the interpreter refuses it or its operators are no group as they stand.
bool symbol_group(std::string_view hall, std::vector<Sym_Op_Type>& ops) {
    const std::vector<detail::Seitz> listed = detail::hall_group(hall);
    std::vector<detail::Seitz> group;
    if (listed.empty() || !detail::close_group(listed, group) || group.size() != listed.size()) return false;
    ops.clear();
    for (const detail::Seitz& s : group)
        ops.push_back(Sym_Op_Type{s.r, Vec3f{static_cast<float>(s.t[0]) / 12.0F, static_cast<float>(s.t[1]) / 12.0F,
                                             static_cast<float>(s.t[2]) / 12.0F}});
    return true;
}

// nullopt for a symbol without a change of basis or one that is no Hall
// symbol, which the interpreter then refuses.
std::optional<Kept_Positions> kept_positions(std::string_view hall) {
    const std::size_t open = hall.find('(');
    const std::size_t close = hall.rfind(')');
    detail::Exact_Affine v;
    if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
        close + 1 != len_trim(hall) || !detail::read_hall_change_of_basis(hall.substr(open + 1, close - open - 1), v))
        return std::nullopt;
    const std::string_view base = trim_right(hall.substr(0, open));
    Kept_Positions kept;
    int base_points = 0;
    std::vector<std::string> reps;  // of H, in its setting
    const std::vector<detail::Representative>* read = nullptr;  // or those as read
    // A catalogue setting listed in the Wyckoff table: its row, as the
    // completion finds it.
    const int r = detail::row_by_hall(base);
    if (const tab::Wyckoff_Info_Type* w = r >= 0 ? catalogue_wyckoff(r) : nullptr) {
        read = &read_representatives(*w);
        constexpr std::string_view letters = "PABCIRF";
        constexpr std::array<int, 7> points = {1, 2, 2, 2, 2, 3, 4};
        const std::size_t k = letters.find(base[std::min(base.find_first_not_of(" -"), base.size() - 1)]);
        base_points = k == std::string_view::npos ? 0 : points[k];
    } else if (std::vector<Sym_Op_Type> ops; symbol_group(base, ops)) {
        // Any other symbol whose operators are a group as they stand: the
        // positions the identification gives a record built from it.
        const int row = detail::catalogue_row_of(ops);
        detail::Type_Identity id;
        if (const tab::Wyckoff_Info_Type* w = row >= 0 ? catalogue_wyckoff(row) : nullptr)
            read = &read_representatives(*w);
        else if (row >= 0)
            reps = setting_positions(row);
        else if (detail::identify_type(ops, id))
            reps = carried_positions(id);
        const Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        base_points = static_cast<int>(
            std::count_if(ops.begin(), ops.end(), [&](const Sym_Op_Type& op) { return op.rot == one; }));
    } else {
        // A symbol whose generators the construction closes: the record.
        Space_Group_Type h;
        set_spacegroup(base, h, std::nullopt, std::nullopt, "HAL");
        if (err_symm) {
            init_err_symm();
            return std::nullopt;
        }
        for (int k = 0; k < std::clamp(h.wyckoff.num_positions, 0, max_wyckoff_positions); ++k)
            reps.emplace_back(h.wyckoff.positions[k].orbit[0].trimmed());
        base_points = h.num_lattice_points;
    }
    const auto det = static_cast<long double>(math_3d::detail::determinant_exact(v.m));
    const auto den = static_cast<long double>(v.den);
    kept.lattice_points = static_cast<long double>(base_points) * den * den * den / std::fabs(det);
    kept.reps = read != nullptr ? carried(*read, v) : carried(reps, v);
    return kept;
}

// The positions of a completed group: its setting's in the Wyckoff table,
// or, for a catalogue setting the table lacks, the reference setting's
// carried into it.
void wyckoff_positions(Space_Group_Type& spg, int catalogue_row) {
    if (const tab::Wyckoff_Info_Type* row = wyckoff_row(spg, catalogue_row)) {
        fill_positions(spg, representatives_of(*row));
        return;
    }
    if (catalogue_row >= 0) fill_positions(spg, setting_positions(catalogue_row));
}

// Completes the record; the index of the first operator whose text the
// record cannot hold stops it (-1 when every one fits).
int complete(Space_Group_Type& spg, const Interpreted& it, bool fix, int row) {
    const bool with_row = row >= 0;
    const int n = std::clamp(it.nops, 0, max_interpreted);
    spg.hexagonal = is_hexa(n, std::span<const Mat3i>(it.rots.data(), static_cast<std::size_t>(n)));
    hexa = spg.hexagonal;
    // A primitive trigonal cell whose threefold axis is not c (rhombohedral
    // axes, "R 3:R") is a cell of the hR lattice: no primitive cell of hP
    // has its threefold axis along a body diagonal.
    if (spg.lattice_symbol == "hP" && !spg.hexagonal) spg.lattice_symbol = "hR";
    for (int i = 0; i < std::min(spg.num_reduced_ops, n); ++i)
        spg.ops[i] = Sym_Op_Type{it.rots[i], it.trs[i]};
    add_images(spg, it, fix);
    for (int i = 0; i < std::min(spg.multiplicity, max_ops); ++i) {
        get_symsymbi(spg.ops[i].rot, spg.ops[i].tr, spg.op_symbols[i]);
        if (!detail::spelt_whole(spg.ops[i], spg.op_symbols[i])) return i;
    }
    if (!with_row) get_laue_pg(spg, spg.laue_symbol, spg.point_group_symbol);
    if (spg.centre_code == 0) {
        std::string text(spg.centrosymmetry.trimmed());
        text += "  Gen(-1):";
        if (spg.num_reduced_ops < max_ops) text += spg.op_symbols[spg.num_reduced_ops].view();
        spg.centrosymmetry = text;
    }
    if (spg.hm_symbol.is_blank()) return -1;
    wyckoff_positions(spg, row);
    su::lcase(TextRef(spg.hm_symbol.data() + 1, spg.hm_symbol.size() - 1));
    return -1;
}

// Whether the operators are laid out as the completion lays them out: the
// identity first, then one block per further lattice point, each the first
// block moved by that point's centring vector.  wyckoff_orbit reads the
// first block only.
bool completion_layout(const Space_Group_Type& spg) {
    const int points = spg.num_lattice_points;
    if (points < 1 || points > max_lattice_points || spg.multiplicity % points != 0) return false;
    const int n = spg.multiplicity / points;
    if (n < 1 || spg.ops[0].rot != Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} || spg.ops[0].tr != Vec3f{}) return false;
    for (int k = 1; k < points; ++k) {
        const Vec3f& c = spg.centring_vectors[k];
        for (int j = 0; j < n; ++j) {
            const Sym_Op_Type& op = spg.ops[j];
            const Sym_Op_Type moved{op.rot, Vec3f{op.tr[0] + c[0], op.tr[1] + c[1], op.tr[2] + c[2]}};
            if (!equiv_symop(spg.ops[k * n + j], moved, "P")) return false;
        }
    }
    return true;
}

// The operators of a list given in any order, laid out as the completion
// lays them out; false when the list is no group of its lattice points.
bool in_completion_layout(const Space_Group_Type& spg, Space_Group_Type& out) {
    out = spg;
    const int points = spg.num_lattice_points;
    const int m = std::min(spg.multiplicity, max_ops);
    if (points < 1 || points > max_lattice_points || m % points != 0) return false;
    const Sym_Op_Type one{Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3f{}};
    std::vector<Sym_Op_Type> first{one};
    for (int k = 0; k < m; ++k) {
        const Sym_Op_Type& op = spg.ops[k];
        bool known = false;
        for (const Sym_Op_Type& f : first)
            for (int c = 0; c < points && !known; ++c) {
                const Vec3f& v = spg.centring_vectors[c];
                const Sym_Op_Type moved{f.rot, Vec3f{f.tr[0] + v[0], f.tr[1] + v[1], f.tr[2] + v[2]}};
                known = equiv_symop(op, moved, "P");
            }
        if (!known) first.push_back(op);
    }
    const int n = static_cast<int>(first.size());
    if (n * points != m) return false;
    for (int c = 0; c < points; ++c)
        for (int j = 0; j < n; ++j) {
            const Vec3f& v = spg.centring_vectors[c];
            const Sym_Op_Type& f = first[j];
            out.ops[c * n + j] =
                Sym_Op_Type{f.rot, mg::modulo_lat(Vec3f{f.tr[0] + v[0], f.tr[1] + v[1], f.tr[2] + v[2]})};
        }
    return true;
}

// Whether the operators of a completed record are one group: each operator
// once modulo whole cells, every product among them, and its pure
// translations its lattice points.
bool one_group(const Space_Group_Type& spg) {
    const int m = std::clamp(spg.multiplicity, 0, max_ops);
    std::vector<detail::Seitz> ops(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) {
        ops[k].r = spg.ops[k].rot;
        for (int i = 0; i < 3; ++i) ops[k].t[i] = detail::mod12(detail::nint12(spg.ops[k].tr[i]));
    }
    std::vector<detail::Seitz> group;
    if (!detail::close_group(ops, group) || group.size() != ops.size()) return false;
    std::sort(ops.begin(), ops.end(), [](const detail::Seitz& a, const detail::Seitz& b) {
        return std::tie(a.r, a.t) < std::tie(b.r, b.t);
    });
    if (std::adjacent_find(ops.begin(), ops.end()) != ops.end()) return false;
    const Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return std::count_if(ops.begin(), ops.end(), [&](const detail::Seitz& s) { return s.r == one; }) ==
           spg.num_lattice_points;
}

// The record as the completion would leave it, without touching the state
// the completion sets.
Space_Group_Type completed_copy(const Space_Group_Type& spg, const Interpreted& it) {
    const bool hexa_before = hexa;
    Space_Group_Type trial = spg;
    complete(trial, it, false, -1);
    hexa = hexa_before;
    return trial;
}

// The group that the operators of the completed record close into, as the
// generator route builds it, in place of the interpreter's list.
void close_from_operators(Space_Group_Type& spg, Interpreted& it, const Space_Group_Type& completed,
                          Text<20>& work) {
    it = Interpreted{};
    it.nops = std::min(completed.multiplicity, max_generator_texts);
    for (int k = 0; k < it.nops; ++k) {
        it.rots[k] = completed.ops[k].rot;
        it.trs[k] = completed.ops[k].tr;
    }
    const int symbols = spg.num_generators;
    generator_route(spg, it, work);
    spg.num_generators = symbols;
}

void to_defaults(Space_Group_Type& spg) {
    static const Space_Group_Type defaults{};
    spg = defaults;
}

// Every construction starts from the defaults and the catalogues.
void start(Space_Group_Type& spg) {
    init_err_symm();
    to_defaults(spg);
    tab::set_spgr_info();
    tab::set_wyckoff_info();
}

// A construction that fails leaves nothing of what its route wrote: the
// record is at its defaults, number 0 and symbols "unknown".
void clear_on_failure(Space_Group_Type& spg) {
    if (err_symm) to_defaults(spg);
}

// The generator route on operators read from texts or given.
void from_generators(Space_Group_Type& spg, Interpreted& it, Text<20>& work) {
    it.ngen = it.nops;
    generator_route(spg, it, work);
    spg.setting_type = "Non-Conventional (user-given operators)";
}

// After the route: the completion of the record and its identity.
void finish(Space_Group_Type& spg, Interpreted& it, Route route, int row, std::string_view adjusted,
            Text<20>& work, const std::optional<Kept_Positions>& positions = std::nullopt) {
    spg.num_reduced_ops = it.nops;
    if (err_symm) return;
    // A symbol the catalogue lacks may spell operators that are no group
    // as they stand: a centring that a rotation carries onto translations
    // the lattice letter lacks ("R 2", "C 31"), a generator repeated.  A
    // Hall symbol stands for the group its generators make, which is then
    // closed from them; a Hermann-Mauguin symbol names none.
    if ((route == Route::hal || route == Route::hms) && row < 0) {
        const Space_Group_Type completed = completed_copy(spg, it);
        if (!one_group(completed)) {
            if (route == Route::hms) {
                detail::set_error(detail::the_symbol(adjusted, 20) + " names no space group: its operators are no group");
                return;
            }
            close_from_operators(spg, it, completed, work);
            spg.num_reduced_ops = it.nops;
            if (err_symm) return;
        }
    }
    if (const int k = complete(spg, it, route == Route::fix, row); k >= 0) {
        // Its text with every coefficient written whole, as read_xsym reads it.
        Text<128> text;
        get_symsymbr(math_3d::real_matrix(spg.ops[k].rot), spg.ops[k].tr, text);
        detail::set_error(" Operator " + std::to_string(k + 1) + " of the group (" + std::string(text.trimmed()) +
                          ") has no text of 40 characters, one digit a coefficient, that a record holds");
        return;
    }
    // A group built from operators, or from a symbol the catalogue lacks, is
    // whatever setting its operators are; so is one built from the tabulated
    // generators, whose origin may be another than the first row of its
    // number.
    if (route == Route::gen || route == Route::fix || route == Route::itc || row < 0) {
        const std::int32_t kept = spg.number;
        const bool carried = positions && std::fabs(positions->lattice_points - spg.num_lattice_points) < 1.0e-6L;
        const bool known = detail::identify_setting(spg, route == Route::hal, carried ? &positions->reps : nullptr);
        if (!known && route == Route::itc && kept > 0) spg.number = kept;
    }
}

}  // namespace

namespace {

// The lattice translations among the operators, the origin first; false
// when they are those the record lists.
bool lattice_of_operators(const Space_Group_Type& spg, std::vector<Vec3f>& points) {
    points.assign(1, Vec3f{});
    const Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int k = 0; k < std::clamp(spg.multiplicity, 0, max_ops); ++k) {
        if (spg.ops[k].rot != one) continue;
        const Vec3f t = mg::modulo_lat(spg.ops[k].tr);
        const bool known = std::any_of(points.begin(), points.end(), [&](const Vec3f& p) {
            return lattice_trans(Vec3f{t[0] - p[0], t[1] - p[1], t[2] - p[2]}, "P");
        });
        if (!known) points.push_back(t);
    }
    if (static_cast<int>(points.size()) != spg.num_lattice_points || points.size() > max_lattice_points) return true;
    for (const Vec3f& p : points) {
        const auto listed_end = spg.centring_vectors.begin() + spg.num_lattice_points;
        const bool listed = std::any_of(spg.centring_vectors.begin(), listed_end,
                                        [&](const Vec3f& c) {
                                            return lattice_trans(Vec3f{c[0] - p[0], c[1] - p[1], c[2] - p[2]}, "P");
                                        });
        if (!listed) return true;
    }
    return false;
}

// Positions filled from representatives in the group's own setting, on the
// operators laid out as the completion lays them out: orbits are read from
// the first block of the operators, and a site counts the lattice points
// that the operators hold.  A change of setting rewrites the operators
// alone, and into a smaller cell it keeps operators that are now one.
// No special positions: the entries in use back to their defaults (the
// whole table is large to copy).
void clear_positions(Wyckoff_Type& wyckoff) {
    for (int k = 0; k < std::clamp(wyckoff.num_positions, 0, max_wyckoff_positions); ++k)
        wyckoff.positions[k] = Wyckoff_Position_Type{};
    wyckoff.num_positions = 0;
}

void positions_in_layout(Space_Group_Type& spg, const std::vector<std::string>& reps) {
    clear_positions(spg.wyckoff);
    if (reps.empty()) return;
    std::vector<Vec3f> points;
    if (!lattice_of_operators(spg, points) && completion_layout(spg)) {
        fill_positions(spg, reps);
        return;
    }
    Space_Group_Type own = spg;
    if (points.size() <= static_cast<std::size_t>(max_lattice_points)) {
        own.num_lattice_points = static_cast<int>(points.size());
        std::copy(points.begin(), points.end(), own.centring_vectors.begin());
    }
    own.multiplicity = 0;
    for (int k = 0; k < std::clamp(spg.multiplicity, 0, max_ops); ++k) {
        const Sym_Op_Type& op = spg.ops[k];
        if (std::none_of(own.ops.begin(), own.ops.begin() + own.multiplicity,
                         [&](const Sym_Op_Type& o) { return equiv_symop(o, op, "P"); }))
            own.ops[own.multiplicity++] = op;
    }
    Space_Group_Type laid_out;
    if (in_completion_layout(own, laid_out)) {
        fill_positions(laid_out, reps);
        spg.wyckoff = laid_out.wyckoff;
    }
}

}  // namespace

bool detail::carry_wyckoff(Space_Group_Type& spg, const Wyckoff_Type& from, const Exact_Affine& change) {
    std::vector<std::string> reps;
    for (int k = 0; k < std::clamp(from.num_positions, 0, max_wyckoff_positions); ++k) {
        reps.push_back(carried_representative(from.positions[k].orbit[0].trimmed(), change));
        if (reps.back().empty()) return false;
    }
    positions_in_layout(spg, reps);
    return true;
}

bool detail::identify_setting(Space_Group_Type& spg, bool keep_hall, const std::vector<std::string>* positions) {
    const bool saved_err = err_symm;
    const Text<150> saved_mess = err_symm_mess;
    const auto count = static_cast<std::size_t>(std::clamp(spg.multiplicity, 0, max_ops));
    const std::span<const Sym_Op_Type> ops(spg.ops.data(), count);
    if (ops.empty()) return false;
    if (tab::spgr_info.empty()) tab::set_spgr_info();
    if (tab::wyckoff_info.empty()) tab::set_wyckoff_info();
    const int row = catalogue_row_of(ops);
    Type_Identity id;
    if (row >= 0) {
        store_row(spg, row);
        // A setting the Wyckoff table lacks gets the reference's positions by
        // the change of basis the Tables fix for it.
        if (const tab::Wyckoff_Info_Type* w = wyckoff_row(spg, row)) positions_in_layout(spg, representatives_of(*w));
        else positions_in_layout(spg, setting_positions(row));
        su::lcase(TextRef(spg.hm_symbol.data() + 1, spg.hm_symbol.size() - 1));
    } else if (identify_type(ops, id)) {
        spg.number = id.number;
        // Kept whole: the field is as wide as any change of basis the record
        // can hold needs.
        if (!keep_hall)
            if (const std::string hall = hall_symbol_of(id); hall.size() <= spg.hall_symbol.size())
                spg.hall_symbol = hall;
        if (positions) positions_in_layout(spg, *positions);
        else positions_in_layout(spg, carried_positions(id));
    } else {
        spg.number = 0;
    }
    err_symm = saved_err;
    err_symm_mess = saved_mess;
    return row >= 0;
}

bool is_hexa(int count, std::span<const Mat3i> rots) {
    const int n = std::min(count, static_cast<int>(rots.size()));
    for (int i = 1; i < n; ++i) {
        const Mat3i& r = rots[i];
        for (int c = 0; c < 2; ++c)
            if (std::abs(r[0][c]) + std::abs(r[1][c]) + std::abs(r[2][c]) > 1) return true;
    }
    return false;
}

namespace {

// The route a description takes, and the record it builds.
void construct(std::string_view description, Space_Group_Type& spg, std::optional<CTextSpan> generators,
               std::optional<int> count, std::optional<std::string_view> mode,
               std::optional<std::string_view> force_hall) {
    std::string_view adjusted = trim_left(description);
    // The symbol as the catalogue writes it goes every route the catalogue
    // symbol goes; the interpreters then read that form.
    const bool hall_mode = mode && su::u_case(trim_left(*mode)).starts_with("HAL");
    const std::string catalogued = detail::catalogue_form(adjusted, hall_mode);
    if (catalogued != trim_right(adjusted)) {
        description = catalogued;
        adjusted = catalogued;
    }
    Text<20> work = adjusted;
    su::ucase(work);
    // A Hall symbol is read whole: its change of basis may be long.
    const std::string whole = su::u_case(trim_right(adjusted));

    Route route = Route::unknown;
    int row = -1;
    if (mode) {
        const std::string_view m = trim_left(*mode);
        Text<3> key = m;
        su::ucase(key);
        if (key == "HMS") {
            route = Route::hms;
            row = detail::row_by_hm(whole);
            if (row >= 0 && built_from_hall(row)) {
                route = Route::hal;
                work = tab::spgr_info[row].hall_symbol;
            }
        } else if (key == "HAL") {
            route = Route::hal;
            row = detail::row_by_hall(whole);
        } else if (key == "ITC") {
            route = Route::itc;
            std::int32_t number = 0;
            if (io::read_text_free(work.view().substr(0, 12), number) == io::iostat_ok) row = row_by_number(number);
            else row = detail::row_by_hm(whole);
        } else if (key == "GEN") {
            route = Route::gen;
        } else if (key == "FIX") {
            route = Route::fix;
        }
    } else {
        float value[1] = {0.0F};
        int ivalue[1] = {0};
        int numbers = 0;
        su::getnum(work, value, ivalue, numbers);
        if (numbers == 1) {
            if (ivalue[0] < 1 || ivalue[0] > 230) {
                detail::set_error(" Number of Space Group out of limits");
                return;
            }
            row = row_by_number(ivalue[0]);
            work = tab::spgr_info[row].hall_symbol;
            route = Route::hal;
        } else if ((row = detail::row_by_hm(whole)) >= 0) {
            route = Route::hms;
            if (force_hall || built_from_hall(row)) {
                route = Route::hal;
                work = tab::spgr_info[row].hall_symbol;
            }
        } else if ((row = detail::row_by_hall(whole)) >= 0) {
            route = Route::hal;
        } else {
            route = generators ? Route::gen : Route::hal;
        }
    }

    // The interpreters of Hermann-Mauguin symbols and the generator tables
    // read a symbol of 20 characters: a longer text is not cut to fit.
    if ((route == Route::hms || route == Route::itc) && whole.size() > work.size()) {
        detail::set_error(detail::the_symbol(trim_right(adjusted), 40) + " is longer than the " +
                          std::to_string(work.size()) + " characters of a Hermann-Mauguin symbol");
        return;
    }
    // A suffix names a catalogue setting or nothing: the symbol before it is
    // not read alone.
    if (route == Route::hms && row < 0 && whole.find(':') != std::string::npos) {
        const std::string fault = detail::suffix_fault(adjusted);
        detail::set_error(fault.empty() ? detail::the_symbol(trim_right(adjusted), 40) +
                                              " has a suffix that names no setting of the catalogue"
                                        : fault);
        return;
    }

    Interpreted it;
    std::optional<Kept_Positions> positions;
    switch (route) {
        case Route::fix: {
            if (!generators || !count) {
                detail::set_error(" Generators should be provided if FIX option is Used");
                return;
            }
            if (!read_operators(*generators, *count, it, "FIX")) return;
            get_so_from_fix(it.system, it.centre, it.lattice, it.nops, it.rots, it.trs, it.lattice_symbol,
                            it.centre_at, work);
            store_lattice(spg, it);
            spg.num_generators = std::max(it.nops - 1, 0);
            spg.setting_type = "Non-Conventional (user-given operators)";
            store_system(spg, it);
            break;
        }
        case Route::gen:
            if (!generators || !count) {
                detail::set_error(" Generators should be provided in GEN calling Set_SpaceGroup");
                return;
            }
            if (!read_operators(*generators, *count, it, "GEN", max_generator_texts)) return;
            from_generators(spg, it, work);
            break;
        case Route::hal:
            positions = hall_route(spg, it, row >= 0 ? work.view() : std::string_view(whole), row);
            // A text found nowhere in the catalogue that fails as a Hall
            // symbol: say so in the user's terms.
            if (err_symm && row < 0 && !mode && !is_blank(adjusted)) {
                if (const std::string fault = detail::suffix_fault(adjusted); !fault.empty()) detail::set_error(fault);
                else
                    detail::set_error(detail::the_symbol(adjusted, 20) +
                                      " is neither a space-group symbol of the catalogue nor a valid Hall symbol");
            }
            break;
        case Route::hms: hms_route(spg, it, description, work, row); break;
        case Route::itc: {
            Text<130> list;
            tab::get_generators(work, list);
            if (tab::err_symtab) {
                detail::set_error(std::string(" Problems in SpaceGroup: ") + std::string(work.trimmed()) +
                                  " => the HM symbol or the number is incorrect ");
                return;
            }
            if (!read_it_generators(list, it)) return;
            generator_route(spg, it, work);
            if (row >= 0) {
                store_row(spg, row);
                spg.setting_type = "Generated from explicit IT generators";
            } else {
                spg.hm_symbol = Text<20>(description);
            }
            break;
        }
        case Route::unknown: detail::set_error(" Problems in SpaceGroup"); return;
    }
    finish(spg, it, route, row, adjusted, work, positions);
}

}  // namespace

void set_spacegroup(std::string_view description, Space_Group_Type& spg, std::optional<CTextSpan> generators,
                    std::optional<int> count, std::optional<std::string_view> mode,
                    std::optional<std::string_view> force_hall) {
    start(spg);
    construct(description, spg, generators, count, mode, force_hall);
    clear_on_failure(spg);
}

void detail::set_spacegroup_gen(std::span<const Sym_Op_Type> generators, Space_Group_Type& spg) {
    start(spg);
    Interpreted it;
    if (generators.size() > static_cast<std::size_t>(max_generator_texts)) {
        detail::set_error(" GEN takes at most " + std::to_string(max_generator_texts) + " operators: " +
                          std::to_string(generators.size()) + " given");
        return;
    }
    it.nops = static_cast<int>(generators.size());
    for (int k = 0; k < it.nops; ++k) {
        it.rots[k] = generators[k].rot;
        it.trs[k] = generators[k].tr;
    }
    Text<20> work;
    from_generators(spg, it, work);
    finish(spg, it, Route::gen, -1, "", work);
    clear_on_failure(spg);
}

}  // namespace zept::crystallographic_symmetry
