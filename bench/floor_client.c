/* The floor for the footprint comparison: an X client that maps one small window, waits in poll()
 * on its connection and, once a second, makes the two system calls a check cannot do without (a
 * stat of the watched file and a statvfs of its folder). Nothing a tray monitor does costs less. */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <xcb/xcb.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: bench_floor_client FILE FOLDER\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "bench_floor_client: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t w = xcb_generate_id(c);
    uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 32, 32, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, w);
    xcb_flush(c);
    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        int n = poll(&fd, 1, 1000);
        if (n > 0) {
            xcb_generic_event_t* ev;
            while ((ev = xcb_poll_for_event(c))) free(ev);
            if (xcb_connection_has_error(c)) return 1;
            continue;
        }
        struct stat st;
        struct statvfs vfs;
        if (stat(argv[1], &st) != 0 || statvfs(argv[2], &vfs) != 0) return 1;
    }
}
