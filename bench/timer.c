/* Runs commands side by side for the benchmark.
 *
 *   timer RUNS CMD... [-- CMD...]...   runs each command RUNS times,
 *       interleaved (A B C A B C ...), and prints the median wall time of
 *       each in microseconds, one line per command.  A run that does not
 *       exit with 0 stops the benchmark.
 *   timer --pty CMD...                 runs CMD on a new pseudo-terminal
 *       without typing anything and prints its wall time and the processor
 *       time it used, in seconds.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static int ByValue(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static int RunOnce(char** command, double* seconds) {
    const double start = Now();
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execv(command[0], command);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    *seconds = Now() - start;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

static int Interleaved(int runs, int argc, char** argv) {
    char** commands[16];
    int count = 0;
    commands[count++] = argv;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--") != 0) continue;
        argv[i] = NULL;
        if (count == 16) return 2;
        commands[count++] = argv + i + 1;
    }
    double* times = calloc((size_t)runs * count, sizeof *times);
    for (int run = 0; run < runs; ++run) {
        for (int c = 0; c < count; ++c) {
            int code = RunOnce(commands[c], &times[c * runs + run]);
            if (code != 0) {
                fprintf(stderr, "timer: %s ended with %d\n", commands[c][0], code);
                return 1;
            }
        }
    }
    for (int c = 0; c < count; ++c) {
        qsort(times + c * runs, runs, sizeof *times, ByValue);
        printf("%.1f\n", times[c * runs + runs / 2] * 1e6);
    }
    return 0;
}

static int OnTerminal(char** command) {
    int master;
    struct winsize size = {25, 80, 0, 0};
    const double start = Now();
    pid_t child = forkpty(&master, NULL, NULL, &size);
    if (child == 0) {
        execv(command[0], command);
        _exit(127);
    }
    if (child < 0) return 1;
    char drain[4096];
    while (read(master, drain, sizeof drain) > 0) {
    } /* EIO once the child is gone */
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) return 1;
    const double wall = Now() - start;
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                       usage.ru_stime.tv_usec / 1e6;
    printf("%.3f %.4f\n", wall, cpu);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "--pty") == 0) return OnTerminal(argv + 2);
    if (argc >= 3) return Interleaved(atoi(argv[1]), argc - 2, argv + 2);
    fprintf(stderr, "usage: timer RUNS CMD... [-- CMD...]... | timer --pty CMD...\n");
    return 2;
}
