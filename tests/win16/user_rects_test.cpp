// USER's rectangle arithmetic: right and bottom edges lie outside, and an empty rectangle counts for nothing.
#include <gtest/gtest.h>

#include <ostream>

#include "system/win16/User.h"

// Found by argument lookup from the test macros, so the failures print edges rather than bytes.
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

TEST(UserRects, SetCopyAndEmptyWriteAllFourEdges) {
    RECT r{9, 9, 9, 9};
    SetRect(&r, 1, -2, 30, 40);
    EXPECT_EQ(r, (RECT{1, -2, 30, 40}));
    RECT copy{};
    CopyRect(&copy, &r);
    EXPECT_EQ(copy, r);
    EXPECT_TRUE(EqualRect(&copy, &r));
    SetRectEmpty(&copy);
    EXPECT_EQ(copy, (RECT{0, 0, 0, 0}));
    EXPECT_FALSE(EqualRect(&copy, &r));
}

struct EmptyCase {
    RECT r;
    bool empty;
    friend void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.r << (c.empty ? " empty" : " not empty"); }
};

class RectEmptiness : public ::testing::TestWithParam<EmptyCase> {};

// Without width or height a rectangle is empty, and so is one whose edges are crossed.
TEST_P(RectEmptiness, IsRectEmptyWantsWidthAndHeight) {
    EXPECT_EQ(IsRectEmpty(&GetParam().r), GetParam().empty ? TRUE : FALSE);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectEmptiness,
                         ::testing::Values(EmptyCase{{0, 0, 1, 1}, false}, EmptyCase{{-5, -5, 5, 5}, false},
                                           EmptyCase{{0, 0, 0, 0}, true}, EmptyCase{{3, 0, 3, 10}, true},
                                           EmptyCase{{0, 4, 10, 4}, true}, EmptyCase{{10, 0, 2, 5}, true},
                                           EmptyCase{{0, 8, 5, 2}, true}));

TEST(UserRects, PtInRectTakesTheLeftAndTopEdgesButNotTheRightAndBottom) {
    RECT r{2, 3, 6, 8};
    struct {
        POINT p;
        BOOL in;
    } cases[] = {{{2, 3}, TRUE}, {{5, 7}, TRUE}, {{6, 3}, FALSE}, {{2, 8}, FALSE}, {{1, 4}, FALSE}, {{3, 2}, FALSE}};
    for (auto& c : cases) EXPECT_EQ(PtInRect(&r, c.p), c.in) << c.p.x << "," << c.p.y;
}

struct PairCase {
    RECT a, b;
    RECT intersection;  // {} when they do not meet
    RECT union_;
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.a << " and " << c.b; }
};

class RectPairs : public ::testing::TestWithParam<PairCase> {};

// The intersection is the common part or nothing (all zero); the union is the smallest rectangle
// that holds both, an empty one taking no part. Each answers whether its result is not empty.
TEST_P(RectPairs, IntersectAndUnionAsTheDeviceRulesHaveThem) {
    const PairCase& c = GetParam();
    RECT got{-1, -1, -1, -1};
    BOOL met = IntersectRect(&got, &c.a, &c.b);
    EXPECT_EQ(got, c.intersection);
    EXPECT_EQ(met, IsRectEmpty(&c.intersection) ? FALSE : TRUE);
    RECT swapped{};
    IntersectRect(&swapped, &c.b, &c.a);
    EXPECT_EQ(swapped, got) << "the order does not matter";

    RECT all{-1, -1, -1, -1};
    BOOL any = UnionRect(&all, &c.a, &c.b);
    EXPECT_EQ(any, IsRectEmpty(&c.union_) ? FALSE : TRUE);
    if (any) EXPECT_EQ(all, c.union_);
    else EXPECT_TRUE(IsRectEmpty(&all)) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectPairs,
    ::testing::Values(PairCase{{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}},
                      PairCase{{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
                      // Touching edges share no pixel.
                      PairCase{{0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}},
                      PairCase{{0, 0, 4, 4}, {6, 7, 9, 9}, {}, {0, 0, 9, 9}},
                      PairCase{{-8, -6, -2, -1}, {-4, -3, 5, 5}, {-4, -3, -2, -1}, {-8, -6, 5, 5}},
                      // An empty rectangle meets nothing and adds nothing, wherever it lies.
                      PairCase{{0, 0, 10, 10}, {20, 20, 20, 30}, {}, {0, 0, 10, 10}},
                      PairCase{{50, 50, 40, 60}, {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
                      PairCase{{5, 5, 5, 5}, {7, 7, 7, 9}, {}, {}}));

TEST(UserRects, OffsetMovesAndInflateGrowsOnEverySide) {
    RECT r{10, 20, 30, 40};
    OffsetRect(&r, -5, 3);
    EXPECT_EQ(r, (RECT{5, 23, 25, 43}));
    InflateRect(&r, 2, -1);
    EXPECT_EQ(r, (RECT{3, 24, 27, 42}));
}

}  // namespace
