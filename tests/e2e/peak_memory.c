/* Runs a command and writes its peak resident memory, in KiB, to a file.
 *
 * usage: peak_memory OUTPUT COMMAND [ARG...]
 *
 * The command is forked from this small program, not from the test runner:
 * a child's peak counts the pages of the process it was forked from until it
 * execs, and a Python runner's would swamp the program's own. Exits with the
 * command's status, or 128 plus the signal that ended it. */
#define _DEFAULT_SOURCE /* NOLINT(bugprone-reserved-identifier): glibc's feature macro, for wait4 */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: peak_memory OUTPUT COMMAND [ARG...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) return 2;
    FILE* out = fopen(argv[1], "w");
    if (out == NULL || fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || fclose(out) != 0) return 2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
