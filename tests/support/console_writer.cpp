// Writes to standard output in turn through the library, printf and
// std::cout, asks a question through the library and reads the answers in
// turn through the library and std::cin, as a program that calls the library
// does.  The console-order test runs it on a pipe and on a terminal.
#include "zept_io.hpp"

#include <cstdio>
#include <iostream>
#include <string>

int main() {
    namespace io = zept::io;
    static const io::Format numbered("('library formatted ',i1)");
    std::printf("printf 1\n");
    io::write_record(io::stdout_unit, "library record 2");
    std::cout << "cout 3\n";
    io::write_fmt(io::stdout_unit, numbered, 4);
    std::printf("printf 5, ");
    io::write_record(io::stdout_unit, "library ends line 5");
    io::write_free(io::stdout_unit, "library free", 6);
    std::cout << "cout 7" << std::endl;
    io::write_partial(io::stdout_unit, "Answer? => ");
    std::string answer;
    io::read_record(io::stdin_unit, answer);
    std::printf("printf got %s\n", answer.c_str());
    std::getline(std::cin, answer);
    std::cout << "cout got " << answer << '\n';
    io::read_record(io::stdin_unit, answer);
    io::write_record(io::stdout_unit, "library got " + answer);
    std::fputs("printf 11\n", stdout);
    return 0;
}
