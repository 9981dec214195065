// The trace topics chosen and the one line each trace point writes.
#include "system/machine/Trace.h"

#include <cstdarg>
#include <cstdio>

namespace machine {
namespace detail {
// Zero until set_trace_topics() runs, so a BRINDLOW_TRACE reached earlier writes nothing.
unsigned trace_topics = 0;
}

namespace {

struct TopicName {
    std::string_view name;
    TraceTopic topic;
};
// A topic left out here could not be chosen, not even by "all", and its lines would be labelled
// "?".
constexpr TopicName topic_names[] = {
    {"tray", TraceTopic::tray}, {"x11", TraceTopic::x11}, {"disk", TraceTopic::disk},
    {"fonts", TraceTopic::fonts}, {"sni", TraceTopic::sni}, {"memory", TraceTopic::memory},
};

std::string_view name_of(TraceTopic topic) {
    for (const TopicName& t : topic_names)
        if (t.topic == topic) return t.name;
    return "?";
}

// Each name of the list in turn, with its topics (none for a name that is no topic).
template <typename F>
void each_topic_name(std::string_view list, F f) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        // With no comma left, substr() takes the whole rest. Blanks are kept, so "tray, x11"
        // yields " x11", which matches no topic.
        std::string_view name = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (name.empty()) continue;
        unsigned topics = 0;
        // Goes through the whole table because "all" gathers every bit, 0x3F; "x11" alone gives
        // 0x02.
        for (const TopicName& t : topic_names)
            if (name == t.name || name == "all") topics |= unsigned(t.topic);
        f(name, topics);
    }
}

}  // namespace

std::string_view unknown_trace_topic(std::string_view list) {
    std::string_view unknown;
    each_topic_name(list, [&](std::string_view name, unsigned topics) {
        // Empty names are skipped before this, so an empty view can mean none found yet.
        if (topics == 0 && unknown.empty()) unknown = name;
    });
    return unknown;
}

std::string_view set_trace_topics(std::string_view list) {
    unsigned all = 0;
    each_topic_name(list, [&](std::string_view, unsigned topics) { all |= topics; });
    // Replaces the earlier choice: "tray,x11" leaves 3, an empty list turns every topic off.
    detail::trace_topics = all;
    return unknown_trace_topic(list);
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
