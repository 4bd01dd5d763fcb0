// Record formatter and free-form records (being written).
#include "zept_io.hpp"

namespace zept::io {

Format::Format(std::string_view t) : text(t), error("formats are not available yet") {}

void format_write(const Format&, std::span<const OutValue>, std::string&, std::string_view) {
    fatal_io_error("formats are not available yet");
}
int format_read(const Format&, std::span<const InValue>, RecordSource) { return iostat_error; }
void free_write(std::span<const OutValue>, std::string&) { fatal_io_error("free-form output is not available yet"); }
int free_read(std::span<const InValue>, RecordSource) { return iostat_error; }

}  // namespace zept::io
