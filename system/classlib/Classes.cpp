// TObject's zero-filled allocation, TPersistent's assignment and TComponent's ownership; at the end, what it publishes to the form reader.
#include "system/classlib/Classes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "system/classlib/Publishing.h"

// Objects live in calloc'd memory, and components form a tree of owners. A component given an
// owner joins its list through InsertComponent; on destruction it first destroys what it owns,
// then leaves its own owner. Both ways out of a list go through RemoveComponent, which unlinks
// first and then notifies the remaining siblings and the owner, so they can drop their references.
void* TObject::operator new(std::size_t size) {
    void* p = std::calloc(1, size);
    if (!p) throw std::bad_alloc();
    return p;
}

void TObject::operator delete(void* p) noexcept { std::free(p); }

// The source does the copying, through its AssignTo; a class that can read a certain source itself
// overrides Assign and passes the rest on to this one.
void TPersistent::Assign(TPersistent* source) {
    if (!source) throw EConvertError(std::string("Cannot assign a nil to a ") + ClassName());
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) {
    throw EConvertError(std::string("Cannot assign a ") + ClassName() + " to a " + dest->ClassName());
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Set before the children go, so code that runs during their removal can see that this owner
    // is being destroyed.
    state_ = TComponentState(state_ | csDestroying);
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // Unlinked before the delete, so the child's destructor finds no owner and does not remove
        // itself a second time.
        RemoveComponent(last);
        delete last;
    }
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Unnamed components have an empty name, which an empty search would otherwise match.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_) {
        std::string_view n = c->Name().view();
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                // tolower is undefined for negative values other than EOF, which a plain char
                // above 127 may be.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return c;
    }
    return nullptr;
}

void TComponent::SetName(const ShortString& value) { name_ = value; }

void TComponent::SetDesigning(bool value) {
    state_ = value ? TComponentState(state_ | csDesigning) : TComponentState(state_ & ~csDesigning);
}

void TComponent::Loaded() { state_ = TComponentState(state_ & ~(csLoading | csReading)); }

void TComponent::InsertComponent(TComponent* component) {
    // This also covers insertion into the present owner: the component moves to the end of the
    // list and is not listed twice.
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
    // The loop runs over the live list, so a Notification override must not add or remove
    // components of this owner.
    for (TComponent* c : components_) c->Notification(component, true);
    Notification(component, true);
}

void TComponent::Notification(TComponent* component, bool removing) {
    (void)component;
    (void)removing;
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

void register_classes_unit() {
    register_event_name<TNotifyEvent>("TNotifyEvent");
    // TPersistent comes first because registering TComponent looks up its parent by type.
    RegisterClass<TPersistent>("TPersistent");
    RegisterClass<TComponent, TPersistent>("TComponent").Property("Tag", &TComponent::SetTag);
}

}  // namespace classlib
