// Reads a string table with the strtbl C library from C++ and prints KEY=value lines.
#include <strtbl/table.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) return 2;
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    strtbl_value values[STRTBL_ENTRY_COUNT];
    if (strtbl_parse(data.data(), data.size(), values) != 0) {
        std::cout << "not a string table\n";
        return 1;
    }
    for (int index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
        std::cout << strtbl_entry_key(index) << '=' << std::string(values[index].bytes, values[index].length) << '\n';
    }
    return 0;
}
