// registry_list: a list of registered objects (controls with idle work, say)
// in the order they registered, that finds and removes an object without a
// search. A removed object leaves a hole that walks skip; the holes are
// closed up, keeping the order, once they are as many as the objects left,
// so removing every one of n objects costs in step with n, in any order. It
// never owns what it points to. Used on the user-interface thread.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

template <class T>
class registry_list {
public:
    // Appends the object; an object registered twice is there twice.
    void push_back(T* p)
    {
        positions_.emplace(p, items_.size());
        items_.push_back(p);
    }

    // Takes out every registration of the object; returns how many there were.
    int remove(const T* p)
    {
        auto [first, last] = positions_.equal_range(p);
        int removed = 0;
        for (auto i = first; i != last; ++i, ++removed)
            items_[i->second] = nullptr;
        positions_.erase(first, last);
        holes_ += std::size_t(removed);
        if (holes_ > 0 && holes_ >= positions_.size())
            close_holes();
        return removed;
    }

    bool contains(const T* p) const { return positions_.count(p) != 0; }
    // A position of the object in registration order (not counting holes);
    // -1 when it is not registered.
    int index_of(const T* p) const
    {
        const auto found = positions_.find(p);
        if (found == positions_.end())
            return -1;
        int index = 0;
        for (std::size_t i = 0; i < found->second; ++i)
            index += items_[i] != nullptr;
        return index;
    }
    int size() const { return int(positions_.size()); }
    bool empty() const { return positions_.empty(); }

    // The registered objects in registration order, as they stand now (a
    // walk that may register or remove objects walks this copy).
    std::vector<T*> snapshot() const
    {
        std::vector<T*> out;
        out.reserve(positions_.size());
        for (T* p : items_)
            if (p)
                out.push_back(p);
        return out;
    }

    // Objects looked at while closing holes, over the list's life: what
    // removals cost, for tests.
    std::size_t steps() const { return steps_; }

private:
    void close_holes()
    {
        std::size_t out = 0;
        for (std::size_t in = 0; in < items_.size(); ++in) {
            ++steps_;
            if (!items_[in])
                continue;
            items_[out++] = items_[in];
        }
        items_.resize(out);
        positions_.clear();
        for (std::size_t i = 0; i < items_.size(); ++i)
            positions_.emplace(items_[i], i);
        steps_ += items_.size();
        holes_ = 0;
    }

    std::vector<T*> items_;  // null where an object was removed
    std::unordered_multimap<const T*, std::size_t> positions_;
    std::size_t holes_ = 0;
    std::size_t steps_ = 0;
};
