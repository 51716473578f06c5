/*
 * Keeps the two sides of component ownership in step: an owner's list and the owner_ pointer of
 * the components in it change together.
 */
#include "platform/vcl/classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    destroying_ = true;
    // Owned components go first, last made first.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // Already off the list and without an owner, the component does not call RemoveComponent
        // on this half-destroyed owner.
        c->owner_ = nullptr;
        delete c;
    }
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->owner_ == this)
        return;
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    component->owner_ = this;
    components_.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component)
{
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end()) {
        components_.erase(it);
        component->owner_ = nullptr;
    }
}
