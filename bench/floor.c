/* The floor: what the statements cost through the client library alone.
 * floor replay FILE  - sends each text of FILE (separated by NUL bytes) with
 *                      mysql_real_query, storing and freeing every result (a
 *                      text may hold several statements);
 * floor fetch FILE   - runs the one statement of FILE, stores its result and
 *                      reads every row.
 * Connection from the environment: RAVELO_BENCH_HOST, RAVELO_TEST_DB_PORT,
 * RAVELO_BENCH_USER, RAVELO_TEST_DB_PASSWORD, RAVELO_BENCH_DB, RAVELO_BENCH_TIMEOUT;
 * with RAVELO_BENCH_CONNECT set, the time includes connecting.
 * Prints "ms=<elapsed>" and, for fetch, "rows=", "heap=" (bytes the stored
 * result holds) and "peak=" (growth of the peak resident size, bytes). */
#include <mysql.h>

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static long peak_rss(void)
{
    FILE *f = fopen("/proc/self/status", "r");
    char line[256];
    long kb = 0;
    if (!f)
        return 0;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmHWM:", 6) == 0)
            kb = atol(line + 6);
    fclose(f);
    return kb * 1024;
}

static void fail(MYSQL *my, const char *what)
{
    fprintf(stderr, "floor: %s: %s\n", what, my ? mysql_error(my) : "");
    exit(1);
}

static char *slurp(const char *path, size_t *size)
{
    FILE *f = fopen(path, "rb");
    char *buf;
    long n;
    if (!f)
        fail(NULL, path);
    fseek(f, 0, SEEK_END);
    n = ftell(f);
    fseek(f, 0, SEEK_SET);
    buf = malloc((size_t)n + 1);
    if (!buf || fread(buf, 1, (size_t)n, f) != (size_t)n)
        fail(NULL, path);
    buf[n] = 0;
    fclose(f);
    *size = (size_t)n;
    return buf;
}

static const char *env(const char *name, const char *def)
{
    const char *v = getenv(name);
    return v && *v ? v : def;
}

int main(int argc, char **argv)
{
    MYSQL *my;
    size_t size;
    char *text;
    double t0, t1;

    if (argc != 3)
        fail(NULL, "usage: floor replay|fetch FILE");
    text = slurp(argv[2], &size);
    my = mysql_init(NULL);
    t0 = now_ms();
    /* RAVELO_BENCH_TIMEOUT: the read and write time-outs Ravelo's connection
     * sets; with them the library waits in poll() before every read. */
    if (getenv("RAVELO_BENCH_TIMEOUT")) {
        unsigned t = (unsigned)atoi(getenv("RAVELO_BENCH_TIMEOUT"));
        mysql_optionsv(my, MYSQL_OPT_READ_TIMEOUT, &t);
        mysql_optionsv(my, MYSQL_OPT_WRITE_TIMEOUT, &t);
    }
    if (!mysql_real_connect(my, env("RAVELO_BENCH_HOST", "127.0.0.1"), env("RAVELO_BENCH_USER", "root"),
                            getenv("RAVELO_TEST_DB_PASSWORD"), env("RAVELO_BENCH_DB", ""),
                            (unsigned)atoi(env("RAVELO_TEST_DB_PORT", "3306")), NULL, CLIENT_MULTI_STATEMENTS))
        fail(my, "connect");
    if (mysql_set_character_set(my, "utf8mb4"))
        fail(my, "charset");

    if (strcmp(argv[1], "replay") == 0) {
        size_t at = 0;
        int count = 0;
        if (!getenv("RAVELO_BENCH_CONNECT"))
            t0 = now_ms();
        while (at < size) {
            size_t len = strlen(text + at);
            if (len) {
                int more;
                if (mysql_real_query(my, text + at, (unsigned long)len))
                    fail(my, text + at);
                do {
                    MYSQL_RES *res = mysql_store_result(my);
                    if (res)
                        mysql_free_result(res);
                    else if (mysql_field_count(my))
                        fail(my, "store");
                    more = mysql_next_result(my);
                    if (more > 0)
                        fail(my, text + at);
                } while (more == 0);
                ++count;
            }
            at += len + 1;
        }
        t1 = now_ms();
        printf("ms=%.3f statements=%d\n", t1 - t0, count);
    } else if (strcmp(argv[1], "fetch") == 0) {
        MYSQL_RES *res;
        MYSQL_ROW row;
        unsigned long long rows = 0, bytes = 0;
        size_t heap0, heap1;
        long peak0 = peak_rss(), peak1;
        heap0 = mallinfo2().uordblks;
        if (!getenv("RAVELO_BENCH_CONNECT"))
            t0 = now_ms();
        if (mysql_real_query(my, text, (unsigned long)size))
            fail(my, "query");
        res = mysql_store_result(my);
        if (!res)
            fail(my, "store");
        while ((row = mysql_fetch_row(res))) {
            unsigned long *len = mysql_fetch_lengths(res);
            unsigned n = mysql_num_fields(res), i;
            for (i = 0; i < n; ++i)
                bytes += row[i] ? len[i] : 0;
            ++rows;
        }
        t1 = now_ms();
        heap1 = mallinfo2().uordblks;
        peak1 = peak_rss();
        printf("ms=%.3f rows=%llu bytes=%llu heap=%zu peak=%ld\n", t1 - t0, rows, bytes, heap1 - heap0,
               peak1 - peak0);
        mysql_free_result(res);
    } else {
        fail(NULL, "mode");
    }
    mysql_close(my);
    free(text);
    return 0;
}
