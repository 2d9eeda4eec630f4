// The floor of a frame of a big directory: one process that lists the directory with each
// file's status, reads the first 2,048 bytes of the files on screen (the first 15 in name
// order) and draws an 80 by 25 frame with ncurses, the list's names on the left and `MARKER`
// on the bottom row, then ends.
//   screen_floor DIR MARKER
#include <curses.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::setlocale(LC_ALL, "");
    std::vector<std::string> names;
    DIR* dir = opendir(argv[1]);
    if (!dir) return 1;
    struct stat st;
    long long total = 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' || fstatat(dirfd(dir), e->d_name, &st, 0) != 0) continue;
        if (!S_ISREG(st.st_mode)) continue;
        names.emplace_back(e->d_name);
        total += st.st_size;
    }
    std::sort(names.begin(), names.end());
    constexpr std::size_t onScreen = 15;
    char head[2048];
    for (std::size_t i = 0; i < names.size() && i < onScreen; ++i) {
        int fd = openat(dirfd(dir), names[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && pread(fd, head, sizeof head, 0) < 0) return 1;
        close(fd);
    }
    closedir(dir);
    initscr();
    start_color();
    init_pair(1, COLOR_YELLOW, COLOR_BLUE);
    attron(COLOR_PAIR(1));
    for (int row = 0; row < 24; ++row) {
        std::string text = row == 2 ? "Files : " + std::to_string(names.size()) +
                                          " Total : " + std::to_string(total)
                           : row - 4 >= 0 && row - 4 < static_cast<int>(names.size())
                               ? names[static_cast<std::size_t>(row - 4)]
                               : "";
        text.resize(80, ' ');
        mvaddstr(row, 0, text.c_str());
    }
    std::string bottom = argv[2];
    bottom.resize(79, ' ');
    mvaddstr(24, 0, bottom.c_str());
    refresh();
    endwin();
    return 0;
}
