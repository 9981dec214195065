// The host clock: steady time, a wait that ends at its deadline and not before, and a wait that a ready source ends early.
#include "system/drivers/host/HostClock.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class PipeSource : public machine::WaitSource {
public:
    PipeSource() { EXPECT_EQ(pipe(fds), 0); }
    ~PipeSource() override {
        close(fds[0]);
        close(fds[1]);
    }
    Wait prepare_wait() override {
        ++prepared;
        return {fds[0], false, own_deadline};
    }
    void dispatch(bool readable) override {
        ++dispatched;
        last_readable = readable;
        char c;
        if (poke_pending && read(fds[0], &c, 1) == 1) poke_pending = false;
    }
    void poke() {
        EXPECT_EQ(write(fds[1], "x", 1), 1);
        poke_pending = true;
    }
    int fds[2];
    int prepared = 0, dispatched = 0;
    bool poke_pending = false;
    bool last_readable = false;
    std::optional<machine::Millis> own_deadline;
};

TEST(HostClock, AWaitEndsAtItsDeadlineAndNotBefore) {
    host::HostClock clock;
    machine::Millis start = clock.now();
    clock.wait_until(start + 120);
    machine::Millis end = clock.now();
    EXPECT_GE(end, start + 120);
    EXPECT_LT(end, start + 5000);  // generous: only a wait that never ends fails
}

int sleeps = 0;

TEST(HostClock, APassedDeadlineDoesNotWait) {
    host::HostClock clock;
    clock.set_before_sleep([] { ++sleeps; });
    sleeps = 0;
    clock.wait_until(0);
    EXPECT_LT(clock.now(), 1000u);
    EXPECT_EQ(sleeps, 0) << "nothing is given back for a wait that does not sleep";
    clock.wait_until(clock.now() + 20);
    EXPECT_EQ(sleeps, 1);
}

TEST(HostClock, AReadySourceEndsTheWaitAndIsDispatched) {
    host::HostClock clock;
    PipeSource source;
    clock.add_source(&source);
    source.poke();
    machine::Millis start = clock.now();
    clock.wait_until(std::nullopt);  // no timer: only the source can end it
    EXPECT_LT(clock.now(), start + 5000);
    EXPECT_EQ(source.prepared, 1);
    EXPECT_EQ(source.dispatched, 1);
    EXPECT_FALSE(source.poke_pending);
    EXPECT_TRUE(source.last_readable);
}

TEST(HostClock, TheSourcesOwnDeadlineEndsTheWait) {
    host::HostClock clock;
    PipeSource source;
    clock.add_source(&source);
    source.own_deadline = clock.now() + 60;
    machine::Millis start = clock.now();
    clock.wait_until(start + 100000);
    EXPECT_GE(clock.now(), start + 60);
    EXPECT_LT(clock.now(), start + 5000);
    EXPECT_EQ(source.dispatched, 1);
    EXPECT_FALSE(source.last_readable);  // a wait that timed out has nothing to read
}

}  // namespace
