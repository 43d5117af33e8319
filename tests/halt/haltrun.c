/* Runs a command, sends it a signal once it is under way, and says how
   long after the signal it ended and how. The command starts with SIGINT,
   SIGTERM and SIGHUP at their defaults and nothing blocked, as a shell's
   foreground job would, whatever the test runner left.

   haltrun [-p|-t] [-b] SIGNAL DELAY_MS COMMAND [ARG...]
     -p  the command's standard input is an empty pipe, held open
     -t  its standard input is a terminal (a pseudo-terminal), its
         controlling one, in a session of its own
     -b  under way: blocked reading standard input or in poll(), as
         /proc/PID/syscall says; otherwise, once it writes a line "ready"
     SIGNAL is INT, TERM or HUP, sent DELAY_MS after it is under way;
     with -t, INT is a Ctrl-C typed at the terminal.
   Prints the command's output, then "haltrun: ended MS ms after SIGsig,
   exit N" (or "signal N"); exits 1 when it is never under way or does not
   end within 20 s of the signal (it is killed then), 0 otherwise. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Whether pid waits for its standard input: in read(0, ...) or poll();
   -1 when the system will not say (no /proc/PID/syscall, or ptrace
   restricted). */
static int blocked(pid_t pid)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/syscall", (int)pid);
    FILE* f = fopen(path, "r");
    if (f == NULL)
        return -1;
    const int got = fgets(line, sizeof line, f) != NULL;
    fclose(f);
    long nr;
    unsigned long arg0;
    if (!got || sscanf(line, "%ld %lx", &nr, &arg0) != 2)
        return 0;  /* "running" */
    if (nr == SYS_read && arg0 == 0)
        return 1;
#ifdef SYS_poll
    if (nr == SYS_poll)
        return 1;
#endif
    return nr == SYS_ppoll;
}

int main(int argc, char** argv)
{
    int by_pipe = 0, by_tty = 0, by_block = 0, i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (strcmp(argv[i], "-p") == 0)
            by_pipe = 1;
        else if (strcmp(argv[i], "-t") == 0)
            by_tty = 1;
        else if (strcmp(argv[i], "-b") == 0)
            by_block = 1;
    }
    if (argc - i < 3) {
        fprintf(stderr, "usage: haltrun [-p] [-b] INT|TERM|HUP DELAY_MS COMMAND [ARG...]\n");
        return 2;
    }
    const char* name = argv[i];
    const int sig = strcmp(name, "INT") == 0 ? SIGINT : strcmp(name, "TERM") == 0 ? SIGTERM
                  : strcmp(name, "HUP") == 0 ? SIGHUP : 0;
    if (sig == 0) {
        fprintf(stderr, "haltrun: no signal %s\n", name);
        return 2;
    }
    if (by_tty && sig == SIGINT)
        name = "INT, typed as Ctrl-C";
    const double delay = atof(argv[i + 1]);
    char** cmd = argv + i + 2;

    int out[2], in[2];
    if (pipe(out) != 0 || (by_pipe && pipe(in) != 0)) {
        perror("haltrun: pipe");
        return 2;
    }
    int master = -1;
    const char* slave = NULL;
    if (by_tty) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || (slave = ptsname(master)) == NULL) {
            perror("haltrun: no pseudo-terminal");
            return 2;
        }
    }
    fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        perror("haltrun: fork");
        return 2;
    }
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, NULL);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (by_pipe) {
            dup2(in[0], 0);
            close(in[0]);
            close(in[1]);
        }
        if (by_tty) {
            /* A session of its own, whose controlling terminal this is. */
            setsid();
            const int fd = open(slave, O_RDWR);
            if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) {
                perror("haltrun: the terminal");
                _exit(127);
            }
            dup2(fd, 0);
            close(fd);
            close(master);
        }
        execvp(cmd[0], cmd);
        perror("haltrun: exec");
        _exit(127);
    }
    close(out[1]);
    if (by_pipe)
        close(in[0]);  /* the write end stays open: the pipe is empty, not ended */

    /* Forward the output; find "ready", send the signal, wait for the end. */
    char line[4096];
    size_t have = 0;
    int open_out = 1, status = 0, ended = 0;
    double ready_at = -1, sent_at = -1, ended_at = -1;
    const double start = now_ms();
    while (!ended || open_out) {
        const double t = now_ms();
        /* A daemon the command started may hold its output open. */
        if (ended && t - ended_at > 1000)
            break;
        if (!ended) {
            const pid_t w = waitpid(pid, &status, WNOHANG);
            if (w == pid) {
                ended = 1;
                ended_at = t;
                continue;
            }
        }
        if (ready_at < 0 && by_block) {
            const int b = blocked(pid);
            /* Unknown: taken as under way 3 s after the start. */
            if (b > 0 || (b < 0 && t - start > 3000))
                ready_at = t;
        }
        if (ready_at < 0 && !ended && t - start > 60000) {
            fprintf(stdout, "haltrun: the command was not under way after 60 s\n");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return 1;
        }
        if (ready_at >= 0 && sent_at < 0 && t - ready_at >= delay) {
            if (by_tty && sig == SIGINT) {
                const char ctrl_c = 3;
                if (write(master, &ctrl_c, 1) != 1)
                    perror("haltrun: Ctrl-C");
            } else
                kill(pid, sig);
            sent_at = now_ms();
        }
        if (sent_at >= 0 && !ended && t - sent_at > 20000) {
            fprintf(stdout, "haltrun: not ended 20 s after SIG%s; killed\n", name);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return 1;
        }
        /* The child's end is seen by waitpid: look every 2 ms. */
        struct pollfd p = {open_out ? out[0] : -1, POLLIN, 0};
        const int n = poll(&p, 1, 2);
        if (n > 0) {
            const ssize_t got = read(out[0], line + have, sizeof line - 1 - have);
            if (got <= 0) {
                open_out = 0;
                close(out[0]);
                continue;
            }
            fwrite(line + have, 1, (size_t)got, stdout);
            fflush(stdout);
            have += (size_t)got;
            line[have] = '\0';
            if (ready_at < 0 && !by_block && strstr(line, "ready\n") != NULL)
                ready_at = now_ms();
            /* Keep only the last, unfinished line. */
            char* nl = strrchr(line, '\n');
            if (nl != NULL) {
                have = strlen(nl + 1);
                memmove(line, nl + 1, have + 1);
            } else if (have == sizeof line - 1)
                have = 0;
        }
    }
    if (sent_at < 0) {
        printf("haltrun: ended before SIG%s was sent, ", name);
        sent_at = ended_at;
    } else
        printf("haltrun: ended %.0f ms after SIG%s, ", ended_at - sent_at, name);
    if (WIFEXITED(status))
        printf("exit %d\n", WEXITSTATUS(status));
    else
        printf("signal %d\n", WTERMSIG(status));
    return 0;
}
