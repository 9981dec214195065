// The trace topics chosen and the one line each trace point writes.
#include "system/machine/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace machine {
namespace detail {
// Turns a list of topic names into a bit mask and writes the trace lines. Choosing topics replaces
// the whole mask, which the inline tracing() test reads; trace_line() does not test it again. One
// table serves both directions, name to bit and bit to name.
unsigned trace_topics = 0;
}

namespace {

struct TopicName {
    std::string_view name;
    TraceTopic topic;
};
constexpr TopicName topic_names[] = {
    {"tray", TraceTopic::tray}, {"x11", TraceTopic::x11}, {"disk", TraceTopic::disk},
    {"fonts", TraceTopic::fonts}, {"sni", TraceTopic::sni}, {"memory", TraceTopic::memory},
};

std::string_view name_of(TraceTopic topic) {
    for (const TopicName& t : topic_names)
        if (t.topic == topic) return t.name;
    return "?";
}

// The first name set_trace_topics did not know, kept for the caller's message.
std::string_view unknown_name;

}  // namespace

std::string_view set_trace_topics(std::string_view list) {
    unsigned topics = 0;
    unknown_name = {};
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        // Empty items, as in "tray,,x11", are skipped and do not count as unknown.
        if (name.empty()) continue;
        bool known = false;
        for (const TopicName& t : topic_names) {
            // "all" matches every row, so it gathers every bit in the table; "tray,x11" gives 1 |
            // 2 = 3.
            if (name == t.name || name == "all") {
                topics |= unsigned(t.topic);
                known = true;
            }
        }
        // Only the first unknown name is kept, as a view into the caller's list, so it is valid
        // only while that text lives.
        if (!known && unknown_name.empty()) unknown_name = name;
    }
    detail::trace_topics = topics;
    return unknown_name;
}

void set_trace_topics_from_environment() {
    const char* list = std::getenv("BRINDLOW_DEBUG");
    // An unset variable counts as an empty list, which clears the mask.
    std::string_view unknown = set_trace_topics(list ? list : "");
    if (!unknown.empty())
        std::fprintf(stderr, "brindlow: BRINDLOW_DEBUG: no topic \"%.*s\" (topics: tray, x11, disk, fonts, sni, memory, all)\n",
                     int(unknown.size()), unknown.data());
}

void trace_line(TraceTopic topic, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string_view name = name_of(topic);
    std::fprintf(stderr, "brindlow: %.*s: %s\n", int(name.size()), name.data(), text);
}

}  // namespace machine
