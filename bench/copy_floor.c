/* The least that a converter whose table is as large as its source can cost:
 * read the file in 1 MiB chunks into one reused buffer and write every chunk
 * to a new file beside it, renamed into place like a table. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

/* Bytes as they are on every system, as strtbl reads and writes them. */
#ifndef O_BINARY
#define O_BINARY 0
#endif

static char buffer[1 << 20];

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    char temporary[4096];
    if (snprintf(temporary, sizeof temporary, "%s.tmp", argv[2]) >= (int)sizeof temporary) return 2;
    int in = open(argv[1], O_RDONLY | O_BINARY);
    int out = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0666);
    if (in < 0 || out < 0) return 1;
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0) return 1;
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            ssize_t wrote = write(out, buffer + done, (unsigned)(got - done));
            if (wrote <= 0) return 1;
            done += wrote;
        }
    }
    close(in);
    /* rename does not replace an existing file on Windows: the old one goes first there
     * (strtbl itself replaces atomically; this floor only has to move the bytes). */
    if (close(out) != 0) return 1;
    if (rename(temporary, argv[2]) != 0 && (remove(argv[2]) != 0 || rename(temporary, argv[2]) != 0)) return 1;
    return 0;
}
