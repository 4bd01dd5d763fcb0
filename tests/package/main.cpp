// Links the installed library and writes one record through it.
#include <zept/zept_io.hpp>

int main() {
    zept::io::write_free(zept::io::stdout_unit, 3, 1.5F);
    return 0;
}
