/* Reads a string table with the strtbl C library and prints KEY=value lines. */
#include <stdio.h>
#include <stdlib.h>

#include <strtbl/table.h>

/* Loads the whole file named by the one argument into memory, parses it and prints each entry;
   exits 2 on usage or read trouble, 1 when parsing fails. */
int main(int argc, char** argv) {
    FILE* file;
    char* data;
    long size;
    strtbl_value values[STRTBL_ENTRY_COUNT];
    int index;
    if (argc != 2 || (file = fopen(argv[1], "rb")) == NULL) return 2;
    if (fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) < 0 || fseek(file, 0, SEEK_SET) != 0) return 2;
    /* The extra byte keeps the request nonzero for an empty file, so NULL can only mean failure. */
    data = malloc((size_t)size + 1);
    if (data == NULL || fread(data, 1, (size_t)size, file) != (size_t)size) return 2;
    fclose(file);
    if (strtbl_parse(data, (size_t)size, values) != 0) {
        printf("not a string table\n");
        return 1;
    }
    for (index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
        /* The precision bounds the read by length, so no terminator is needed. */
        printf("%s=%.*s\n", strtbl_entry_key(index), (int)values[index].length, values[index].bytes);
    }
    free(data);
    return 0;
}
