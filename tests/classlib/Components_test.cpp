// Ownership: owned components go with their owner, newest first, and leave the owner's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/classlib/Classes.h"

namespace {

std::vector<std::string> freed;

class TTracked : public TComponent {
public:
    TTracked(TComponent* owner, const char* name) : TComponent(owner) { SetName(name); }
    ~TTracked() override { freed.push_back(Name().str()); }
};

TEST(Components, OwnerFreesOwnedComponentsNewestFirst) {
    freed.clear();
    auto* owner = new TTracked(nullptr, "Owner");
    new TTracked(owner, "A");
    auto* b = new TTracked(owner, "B");
    new TTracked(b, "B1");
    new TTracked(owner, "C");
    delete owner;
    // A destructor's own body runs before the components it owns go.
    EXPECT_EQ(freed, (std::vector<std::string>{"Owner", "C", "B", "B1", "A"}));
}

TEST(Components, FreedComponentLeavesItsOwner) {
    freed.clear();
    TTracked owner(nullptr, "Owner");
    auto* a = new TTracked(&owner, "A");
    new TTracked(&owner, "B");
    delete a;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0)->Name().str(), "B");
    EXPECT_EQ(owner.FindComponent("a"), nullptr);
}

}  // namespace
