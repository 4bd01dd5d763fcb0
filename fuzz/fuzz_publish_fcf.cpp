// publish.fcf as zelmor and dovuredo read it.  The first line of the input
// is the number of reflections that publish.cif would give (0 to 4000, 20
// when it does not read); the rest is the file.  The reflections read are
// then matched into Friedel pairs, as both programs do next, in P 1 21 1.
#include "fuzz_support.hpp"

#include "reflections.hpp"
#include "zept_cryst_types.hpp"
#include "zept_symmetry.hpp"

namespace fz = zept::fuzz;
namespace zm = zept::zelmor;

namespace {

struct Setting {
    zept::Mat3f G{};
    zept::crystallographic_symmetry::Space_Group_Type spg;
    Setting() {
        zept::crystal_metrics::Cell_Type cell;
        zept::crystal_metrics::set_crystal_cell({7.1F, 9.3F, 11.2F}, {90.0F, 104.5F, 90.0F}, cell);
        G = cell.GR;
        zept::crystallographic_symmetry::set_spacegroup("P 1 21 1", spg);
    }
};

}  // namespace

ZEPT_FUZZ_TARGET_OF(true)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Setting setting;
    const int nref = fz::program_input(data, size, "publish.fcf", 1, 0, 4000, 20)[0];
    std::vector<zm::Ref_Data_Type> reflections(static_cast<std::size_t>(nref));
    if (!fz::run_step([&] { zm::make_ref_data(nref, setting.G, reflections); })) return 0;
    fz::run_step([&] {
        (void)zm::fsq_flag();
        zm::find_friedels(nref, reflections, setting.spg);
    });
    zept::io::close_unit(zm::fcf_unit);
    return 0;
}
