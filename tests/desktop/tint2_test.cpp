// brindlow on an X desktop with tint2 as the tray host: its default panel, and a panel that asks for icons with alpha.
#ifdef BRINDLOW_HAVE_X11

#include "tests/desktop/HostSession.h"

namespace {

using namespace desktop;

TEST_P(HostSession, WholeSession) { whole_session(); }

INSTANTIATE_TEST_SUITE_P(desktop, HostSession,
                         ::testing::Values(HostSpec{"tint2", "tint2", {"-c", "/etc/xdg/tint2/tint2rc"}, 24},
                                           HostSpec{"tint2_transparent", "tint2", {"-c", "{rc}"}, 32}),
                         [](const ::testing::TestParamInfo<HostSpec>& info) { return info.param.name; });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopTint2, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
