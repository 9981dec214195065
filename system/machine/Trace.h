// Traces of what the drivers do, chosen by topic in BRINDLOW_DEBUG and written to standard error.
#pragma once

#include <string_view>

namespace machine {

enum class TraceTopic : unsigned { tray = 1u << 0, x11 = 1u << 1, disk = 1u << 2, fonts = 1u << 3, sni = 1u << 4,
                             memory = 1u << 5 };

namespace detail {
extern unsigned trace_topics;  // read on every trace point, so a plain word and no call
}

inline bool tracing(TraceTopic topic) { return (detail::trace_topics & unsigned(topic)) != 0; }

// The names a list of topics may hold, for a message.
constexpr const char* trace_topic_names = "tray, x11, disk, fonts, sni, memory, all";

// A comma-separated list of topic names ("tray,x11", "all"); unknown names are ignored. Returns
// the first name it did not know (a part of list), for the launcher to mention.
std::string_view set_trace_topics(std::string_view list);
// The first name of the list that is no topic; empty when every one is.
std::string_view unknown_trace_topic(std::string_view list);

// One line "brindlow: TOPIC: text" on standard error. Call through BRINDLOW_TRACE so that an
// unset topic costs a test of one word and the arguments are never formatted.
void trace_line(TraceTopic topic, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace machine

#define BRINDLOW_TRACE(topic, ...)                                                               \
    do {                                                                                         \
        if (::machine::tracing(::machine::TraceTopic::topic))                                    \
            ::machine::trace_line(::machine::TraceTopic::topic, __VA_ARGS__);                    \
    } while (0)
