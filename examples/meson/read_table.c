/* Prints each entry of the string table named by its one argument as a KEY=VALUE line. */
#include <stdio.h>

#include <strtbl/table.h>

int main(int argc, char** argv) {
    static char data[1 << 20]; /* a whole table; title texts are small */
    strtbl_value values[STRTBL_ENTRY_COUNT];
    FILE* file = argc == 2 ? fopen(argv[1], "rb") : NULL;
    size_t size;
    int index;
    if (file == NULL) return 2;
    size = fread(data, 1, sizeof data, file);
    fclose(file);
    if (strtbl_parse(data, size, values) != 0) {
        fprintf(stderr, "%s: not a string table\n", argv[1]);
        return 1;
    }
    for (index = 0; index < STRTBL_ENTRY_COUNT; ++index)
        printf("%s=%.*s\n", strtbl_entry_key(index), (int)values[index].length, values[index].bytes);
    return 0;
}
