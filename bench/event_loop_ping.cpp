// Measures how long a running X11 program takes to answer, from outside it:
// sends its window the window manager's _NET_WM_PING, which Qt answers from
// its event loop on the GUI thread, and waits for the answer before the next
// ping. A wait longer than the round trip is the time that loop was held up.
//
//   kevrola_loop_ping WINDOW SECONDS [GAP_MS]
//
// Prints each wait of more than 5 ms as "stall <epoch seconds> <ms>" when it
// ends, then "pings <n> longest <ms> over16 <n>". Exits 1 when the window
// never answers.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

double EpochSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WINDOW SECONDS [GAP_MS]\n", argv[0]);
        return 2;
    }
    const xcb_window_t window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const double seconds = std::atof(argv[2]);
    const int gapMs = argc > 3 ? std::atoi(argv[3]) : 2;

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    // Qt sends the answer to the root window, for clients that watch its
    // structure (or redirect its children, as a window manager does).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(connection, "_NET_WM_PING");

    const int fd = xcb_get_file_descriptor(connection);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::uint32_t sequence = 0;
    long pings = 0;
    long over16 = 0;
    double longest = 0;
    while (Clock::now() < end) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = ++sequence;
        message.data.data32[2] = window;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        const auto sent = Clock::now();
        bool answered = false;
        while (!answered) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* reply = reinterpret_cast<xcb_client_message_event_t*>(event);
                    answered = reply->type == protocols && reply->data.data32[0] == ping &&
                               reply->data.data32[1] == sequence;
                }
                std::free(event);
                if (answered)
                    break;
            }
            if (answered)
                break;
            if (xcb_connection_has_error(connection))
                return 1;
            if (Clock::now() - sent > std::chrono::seconds(30)) {
                std::printf("no answer within 30 s\n");
                return 1;
            }
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, 100);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        ++pings;
        longest = std::max(longest, ms);
        over16 += ms > 16;
        if (ms > 5)
            std::printf("stall %.3f %.1f\n", EpochSeconds(), ms);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    std::printf("pings %ld longest %.1f over16 %ld\n", pings, longest, over16);
    xcb_disconnect(connection);
    return 0;
}
