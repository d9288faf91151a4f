/* The least a converter of this shape can cost: read the file into one buffer
 * of its size, pass over it once, write one byte to an output file. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

/* Bytes as they are on every system, as strtbl reads and writes them. */
#ifndef O_BINARY
#define O_BINARY 0
#endif

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int in = open(argv[1], O_RDONLY | O_BINARY);
    struct stat status;
    if (in < 0 || fstat(in, &status) != 0) return 1;
    size_t size = (size_t)status.st_size;
    unsigned char* buffer = malloc(size ? size : 1);
    if (!buffer) return 1;
    size_t filled = 0;
    while (filled < size) {
        /* At most 1 GiB a read: Windows takes an unsigned int count. */
        size_t want = size - filled < (1u << 30) ? size - filled : (1u << 30);
        ssize_t got = read(in, buffer + filled, (unsigned)want);
        if (got <= 0) return 1;
        filled += (size_t)got;
    }
    close(in);
    /* One pass at memory speed that the compiler cannot drop: the XOR of all
     * bytes, which it turns into vector code. */
    unsigned char byte = 0;
    for (size_t i = 0; i < size; ++i) byte ^= buffer[i];
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0666);
    if (out < 0 || write(out, &byte, 1) != 1 || close(out) != 0) return 1;
    free(buffer);
    return 0;
}
