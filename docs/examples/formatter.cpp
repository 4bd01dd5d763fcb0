// Writes records with the record formatter: to standard output, into a
// string and to a file, and reads the file back.
#include <zept/zept_io.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

namespace io = zept::io;

int main() {
    // A format is parsed once and reused; ok() says whether it parsed.
    static const io::Format reflection("(3i4, 2f12.2, G12.4)");
    static const io::Format header("('   h   k   l          Fo       sigma       sqrtw')");
    if (!reflection.ok()) {
        std::printf("Bad format: %s\n", reflection.error.c_str());
        return 1;
    }

    // Unit 6 is standard output: records end with LF and stay in order with printf.
    std::printf("Two reflections:\n");
    io::write_fmt(io::stdout_unit, header);
    io::write_fmt(io::stdout_unit, reflection, 1, -2, 3, 1234.5678F, 12.345F, 0.0123F);
    io::write_fmt(io::stdout_unit, reflection, 0, 0, 12, 98.7F, 1.5F, 2.0F);

    // The same record as a string, and a free-form record.
    const std::string line = io::format_line(reflection, 1, -2, 3, 1234.5678F, 12.345F, 0.0123F);
    std::printf("[%s] has %zu columns\n", line.c_str(), line.size());
    io::write_free(io::stdout_unit, "Free form:", 3, 1.5F, 1.0e10F);

    // A file on a unit the program chooses: records end with CR LF.
    const int unit = 20;
    io::open_file(unit, "reflections.txt", io::Access::replace);
    io::write_fmt(unit, reflection, 1, -2, 3, 1234.5678F, 12.345F, 0.0123F);
    io::close_unit(unit);

    io::open_file(unit, "reflections.txt", io::Access::read);
    std::int32_t h = 0, k = 0, l = 0;
    float fo = 0.0F, sigma = 0.0F, sqrtw = 0.0F;
    const int status = io::try_read_fmt(unit, reflection, h, k, l, fo, sigma, sqrtw);
    io::close_unit(unit);
    std::printf("Read back (status %d): %d %d %d %.2f %.2f %g\n", status, h, k, l, fo, sigma, sqrtw);
    return 0;
}
