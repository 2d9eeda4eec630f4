/* The floor of listing modules read through libopenmpt: for each regular file of the current
 * directory, one read of the whole file (at most 64 MiB) and one
 * openmpt_module_create_from_memory2 with the controls the listing gives it, then the getters
 * the listing calls (title, channels, message, sample and instrument names), written out as
 * one line; one thread. */
#include <dirent.h>
#include <fcntl.h>
#include <libopenmpt/libopenmpt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define REACH (64 << 20)

static void put(const char* text) {
    if (!text) return;
    fputs(text, stdout);
    putchar('\t');
    openmpt_free_string(text);
}

int main(void) {
    static const openmpt_module_initial_ctl controls[] = {
        {"load.skip_samples", "1"}, {"load.skip_subsongs_init", "1"}, {NULL, NULL}};
    DIR* dir = opendir(".");
    if (!dir) return 1;
    char* buffer = NULL;
    size_t capacity = 0;
    struct dirent* e;
    while ((e = readdir(dir))) {
        if (e->d_name[0] == '.') continue;
        int fd = open(e->d_name, O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0) continue;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            continue;
        }
        size_t size = st.st_size < REACH ? (size_t)st.st_size : REACH;
        if (size > capacity) {
            free(buffer);
            capacity = size;
            buffer = malloc(capacity);
            if (!buffer) return 1;
        }
        ssize_t got = read(fd, buffer, size);
        close(fd);
        if (got < 0) continue;
        int error = 0;
        openmpt_module* m = openmpt_module_create_from_memory2(
            buffer, (size_t)got, openmpt_log_func_silent, NULL, openmpt_error_func_ignore, NULL,
            &error, NULL, controls);
        fputs(e->d_name, stdout);
        putchar('\t');
        if (m) {
            put(openmpt_module_get_metadata(m, "title"));
            printf("%d\t", openmpt_module_get_num_channels(m));
            put(openmpt_module_get_metadata(m, "message_raw"));
            for (int i = 0, n = openmpt_module_get_num_samples(m); i < n; ++i)
                put(openmpt_module_get_sample_name(m, i));
            for (int i = 0, n = openmpt_module_get_num_instruments(m); i < n; ++i)
                put(openmpt_module_get_instrument_name(m, i));
            openmpt_module_destroy(m);
        }
        putchar('\n');
    }
    closedir(dir);
    free(buffer);
    return 0;
}
