// The trace topics read from a list as BRINDLOW_DEBUG gives it.
#include "system/machine/Trace.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

using machine::TraceTopic;

// Each case pairs a topic list with the bit mask it should switch on and the text that
// set_trace_topics should return. The parameterised test applies the list first, then rebuilds the
// mask by asking tracing() about each topic in turn. The chosen topics outlive a test, so both
// tests end by setting the empty list. The last test captures standard error to check the written
// line.
struct TopicCase {
    const char* list;
    unsigned topics;
    const char* unknown;
    friend void PrintTo(const TopicCase& c, std::ostream* os) { *os << "\"" << c.list << "\""; }
};

class TraceTopics : public ::testing::TestWithParam<TopicCase> {
protected:
    void TearDown() override { machine::set_trace_topics(""); }
};

unsigned topics_on() {
    unsigned on = 0;
    for (TraceTopic t : {TraceTopic::tray, TraceTopic::x11, TraceTopic::disk, TraceTopic::fonts, TraceTopic::sni,
                          TraceTopic::memory})
        if (machine::tracing(t)) on |= unsigned(t);
    return on;
}

TEST_P(TraceTopics, ListChoosesExactlyItsTopics) {
    const TopicCase& c = GetParam();
    EXPECT_EQ(std::string(machine::set_trace_topics(c.list)), c.unknown);
    EXPECT_EQ(topics_on(), c.topics);
}

// Empty entries are skipped, so ",disk,,fonts," gives 4 + 8 = 12. An unknown name doesn't stop the
// known ones: "tray,colour,sni" gives 1 + 16 = 17.
INSTANTIATE_TEST_SUITE_P(
    Lists, TraceTopics,
    ::testing::Values(TopicCase{"", 0, ""}, TopicCase{"tray", 1, ""}, TopicCase{"tray,x11", 3, ""},
                      TopicCase{",disk,,fonts,", 12, ""}, TopicCase{"all", 63, ""}, TopicCase{"memory", 32, ""},
                      TopicCase{"tray,colour,sni", 17, "colour"}, TopicCase{"TRAY", 0, "TRAY"}),
    [](const ::testing::TestParamInfo<TopicCase>& info) { return "list" + std::to_string(info.index); });

TEST(TraceLine, WritesOneLineNamingItsTopicOnlyWhenTheTopicIsOn) {
    machine::set_trace_topics("disk");
    ::testing::internal::CaptureStderr();
    BRINDLOW_TRACE(disk, "found %s", "WIN386.SWP");
    BRINDLOW_TRACE(tray, "docked %d", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "brindlow: disk: found WIN386.SWP\n");
    machine::set_trace_topics("");
}

}  // namespace
