// One reading of a space-group symbol on every route that reads one: the
// construction itself, the CIF, QEX and PCR builders, and the CIF reader's
// symbol handed on to the construction, as the programs read publish.cif.
// Each route builds the same group from a spelling, or refuses it with the
// construction's message, which quotes the text as the file wrote it; a
// builder names the line it stands on.
#include "structure_files.hpp"
#include "zept_form_cif.hpp"
#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace cs = zept::crystallographic_symmetry;
namespace io = zept::io_formats;
using namespace zept::test;

// What a route made of a symbol: the Hall symbol of the group it built, or
// "refused:" and the message, the group left at its defaults (a route that
// refuses and leaves operators behind says so).
std::string verdict(bool refused, const cs::Space_Group_Type& g, std::string_view message) {
    if (!refused) return std::string(g.hall_symbol.trimmed());
    const bool defaults = g.multiplicity == 0 && g.hall_symbol == "unknown";
    return (defaults ? "refused:" : "refused with a group left:") + std::string(message);
}

}  // namespace

TEST(SpellingRoutes, EveryRouteGivesOneVerdict) {
    const std::string origin = ", an origin choice, but ";
    const struct Row {
        std::string text;
        std::string hall;     // of the group built; empty when refused
        std::string message;  // of the refusal
    } rows[] = {
        // The catalogue's six extra ":1" rows (the setting with its origin
        // off the centre of symmetry) are no origin choice of the Tables:
        // S or Z after their symbols chooses nothing...
        {"P m n b S", "", " The symbol 'P m n b S' ends in S" + origin + "P m n b has one origin"},
        {"PmnbS", "", " The symbol 'PmnbS' ends in S" + origin + "Pmnb has one origin"},
        {"P b n m S", "", " The symbol 'P b n m S' ends in S" + origin + "P b n m has one origin"},
        {"PbnmS", "", " The symbol 'PbnmS' ends in S" + origin + "Pbnm has one origin"},
        {"P m c n Z", "", " The symbol 'P m c n Z' ends in Z" + origin + "P m c n has one origin"},
        {"B m m b S", "", " The symbol 'B m m b S' ends in S" + origin + "B m m b has one origin"},
        {"C c m b S", "", " The symbol 'C c m b S' ends in S" + origin + "C c m b has one origin"},
        {"I c m a S", "", " The symbol 'I c m a S' ends in S" + origin + "I c m a has one origin"},
        // ...while an explicit ":1" reads the row.
        {"P m n b :1", "P 2ac 2ab -1ab", ""},
        {"P m n b", "-P 2bc 2a", ""},
        {"P 21/c S", "", " The symbol 'P 21/c S' ends in S" + origin + "P 21/c has one origin"},
        {"P 21/c S1", "", " The symbol 'P 21/c S1' ends in S1" + origin + "P 21/c has one origin"},
        {"P 21/c HS", "", " The symbol 'P 21/c HS' ends in HS, a choice of axes, but P 21/c is no rhombohedral group"},
        {"H 3 R", "", " The symbol 'H 3 R' ends in R, a choice of axes, but the lattice letter H names the hexagonal axes"},
        {"P n n n Q", "",
         " The symbol 'P n n n Q' ends in Q, which names no setting (S, Z, :1 or :2 an origin, H, R, :H or :R the axes)"},
        {"F d -3 m S", "F 4d 2 3 -1d", ""},
        {"Fd-3mZ", "-F 4vw 2vw 3", ""},
        {"F d -3 m S1", "F 4d 2 3 -1d", ""},
        {"P n n n Z", "-P 2ab 2bc", ""},
        {"C m c e", "-C 2bc 2", ""},
        {"C c c e S", "C 2 2 -1bc", ""},
        {"R -3 H", "-R 3", ""},
        {"R -3 m R", "-P 3* 2", ""},
        {"R 3 HR", "R 3", ""},
        {"H 3", "R 3", ""},
        {"P 21/c", "-P 2ybc", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto expected = [&](const std::string& prefix) {
            return row.hall.empty() ? "refused:" + prefix + row.message : row.hall;
        };

        cs::Space_Group_Type g;
        cs::set_spacegroup(row.text, g);
        EXPECT_EQ(verdict(cs::err_symm, g, cs::err_symm_mess.trimmed()), expected(""));

        for (const Symbol_File& k : symbol_files) {
            const Structure s = built(k.build, k.file(row.text));
            EXPECT_EQ(verdict(io::err_form, s.spg, io::err_form_mess.trimmed()), expected(no_group_from_line(k.line)))
                << k.name;
        }

        // The CIF reader hands on a text the construction reads alike; one
        // it refuses as the file wrote it, which the programs then quote.
        const Lines lines = to_lines(cif_symbol_file(row.text));
        zept::Text<80> symbol;
        int start = 1;
        io::read_cif_hm(lines, start, last(lines), symbol);
        if (row.hall.empty()) {
            EXPECT_EQ(symbol.trimmed(), row.text);
        }
        cs::set_spacegroup(io::detail::adjusted(symbol), g);
        EXPECT_EQ(verdict(cs::err_symm, g, cs::err_symm_mess.trimmed()), expected(""))
            << "read_cif_hm " << symbol.trimmed();
    }
}
