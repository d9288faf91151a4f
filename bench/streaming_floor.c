/* The least that reading a source costs: 1 MiB chunks into one reused buffer,
 * one memchr pass over each, one byte written to an output file. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Bytes as they are on every system, as strtbl reads them. */
#ifndef O_BINARY
#define O_BINARY 0
#endif

static unsigned char buffer[1 << 20];

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int in = open(argv[1], O_RDONLY | O_BINARY);
    if (in < 0) return 1;
    /* Counting the quotes: a pass that the compiler cannot drop. */
    unsigned long quotes = 0;
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0) return 1;
        if (got == 0) break;
        const unsigned char* at = buffer;
        const unsigned char* end = buffer + got;
        while ((at = memchr(at, '"', (size_t)(end - at))) != NULL) {
            ++quotes;
            ++at;
        }
    }
    close(in);
    unsigned char byte = (unsigned char)quotes;
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0666);
    if (out < 0 || write(out, &byte, 1) != 1 || close(out) != 0) return 1;
    return 0;
}
