/* The floor for the footprint comparison: an X client that maps one small window, waits in poll()
 * on its connection and, once a second, makes the two system calls a check cannot do without (a
 * stat of the watched file and a statvfs of its folder). Nothing a tray monitor does costs less.
 *
 * With a third argument, a period in milliseconds, it also wakes that often and sends a small image
 * into its window each time, as an animation's frame goes to the X server: the floor of a window
 * that animates at that rate. */
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <xcb/xcb.h>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: bench_floor_client FILE FOLDER [FRAME_MS]\n");
        return 2;
    }
    int frame_ms = argc == 4 ? atoi(argv[3]) : 0;
    if (argc == 4 && (frame_ms <= 0 || frame_ms > 1000)) {
        fprintf(stderr, "bench_floor_client: FRAME_MS is 1 to 1000\n");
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
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, w, 0, NULL);
    /* A 10 x 10 frame of 32-bit pixels, about the size of the changed part of an animation's frame. */
    enum { Side = 10 };
    static uint32_t frame[Side * Side];
    int frames = 0, per_check = frame_ms ? 1000 / frame_ms : 1;
    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        int n = poll(&fd, 1, frame_ms ? frame_ms : 1000);
        if (n > 0) {
            xcb_generic_event_t* ev;
            while ((ev = xcb_poll_for_event(c))) free(ev);
            if (xcb_connection_has_error(c)) return 1;
            continue;
        }
        if (frame_ms) {
            for (int i = 0; i < Side * Side; ++i) frame[i] = (uint32_t)frames * 0x010203u;
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, Side, Side, (int16_t)(frames % 20), 0, 0,
                          screen->root_depth, sizeof frame, (const uint8_t*)frame);
            xcb_flush(c);
            if (++frames % per_check != 0) continue;
        }
        struct stat st;
        struct statvfs vfs;
        if (stat(argv[1], &st) != 0 || statvfs(argv[2], &vfs) != 0) return 1;
    }
}
