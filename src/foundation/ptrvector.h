// ptrvector: the program's list of object pointers. It never owns what it
// points to. owned_ptrvector is the same list for an owner: it deletes the
// elements it still holds when it goes or is cleared.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

class _ptrvector {
public:
    _ptrvector() = default;
    _ptrvector(const _ptrvector&) = default;
    _ptrvector& operator=(const _ptrvector&) = default;
    virtual ~_ptrvector() = default;

    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    void pop_back()
    {
        if (!items_.empty())
            items_.pop_back();
    }
    void resize(unsigned n) { items_.resize(n, nullptr); }
    void swap(_ptrvector& other) { items_.swap(other.items_); }

protected:
    void*& at_raw(unsigned i)
    {
        if (i >= items_.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return items_[i];
    }
    void* const& at_raw(unsigned i) const
    {
        if (i >= items_.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return items_[i];
    }
    // front/back of an empty list raise the out-of-range error rather than
    // reading past the array.
    void* front_raw() const { return at_raw(0); }
    void* back_raw() const { return at_raw(static_cast<unsigned>(items_.size()) - 1u); }
    void push_back_raw(void* p) { items_.push_back(p); }
    void insert_raw(int i, void* p)
    {
        if (i < 0 || static_cast<std::size_t>(i) > items_.size())
            throw std::out_of_range("invalid vector<T> subscript");
        items_.insert(items_.begin() + i, p);
    }
    void erase_raw(int i)
    {
        if (i < 0 || static_cast<std::size_t>(i) >= items_.size())
            throw std::out_of_range("invalid vector<T> subscript");
        items_.erase(items_.begin() + i);
    }
    int remove_raw(const void* p)
    {
        std::size_t out = 0;
        for (std::size_t in = 0; in < items_.size(); ++in)
            if (items_[in] != p)
                items_[out++] = items_[in];
        int removed = static_cast<int>(items_.size() - out);
        items_.resize(out);
        return removed;
    }
    int index_of_raw(const void* p) const
    {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == p)
                return static_cast<int>(i);
        return -1;
    }
    void* const* data_raw() const { return items_.data(); }

private:
    std::vector<void*> items_;
};

template <class T>
class ptrvector : public _ptrvector {
public:
    T*& at(unsigned i) { return reinterpret_cast<T*&>(at_raw(i)); }
    T* at(unsigned i) const { return static_cast<T*>(at_raw(i)); }
    T*& operator[](unsigned i) { return at(i); }
    T* operator[](unsigned i) const { return at(i); }
    T* front() const { return static_cast<T*>(front_raw()); }
    T* back() const { return static_cast<T*>(back_raw()); }
    void push_back(T* p) { push_back_raw(p); }
    void insert(int i, T* p) { insert_raw(i, p); }
    void erase(int i) { erase_raw(i); }
    int remove(const T* p) { return remove_raw(p); }
    int index_of(const T* p) const { return index_of_raw(p); }
    bool contains(const T* p) const { return index_of_raw(p) >= 0; }

    // Range-for over the elements (pointers).
    T* const* begin() const { return reinterpret_cast<T* const*>(data_raw()); }
    T* const* end() const { return begin() + size(); }
};

// A ptrvector that owns its elements. Taking an element out (erase, remove,
// pop_back, resize) hands it on without deleting it, as with ptrvector;
// take() makes that hand-over explicit. clear() and the destructor delete
// whatever is still held.
template <class T>
class owned_ptrvector : public ptrvector<T> {
public:
    owned_ptrvector() = default;
    owned_ptrvector(const owned_ptrvector&) = delete;
    owned_ptrvector& operator=(const owned_ptrvector&) = delete;
    ~owned_ptrvector() override { clear(); }

    using ptrvector<T>::push_back;
    using ptrvector<T>::insert;
    // The list takes the element even when growing it fails.
    void push_back(std::unique_ptr<T> p)
    {
        ptrvector<T>::push_back(p.get());
        p.release();
    }
    void insert(int i, std::unique_ptr<T> p)
    {
        ptrvector<T>::insert(i, p.get());
        p.release();
    }
    // Element i, out of the list and into the caller's hands.
    std::unique_ptr<T> take(int i)
    {
        std::unique_ptr<T> p(this->at(static_cast<unsigned>(i)));
        this->erase(i);
        return p;
    }
    // Empties the list, then deletes the elements in list order.
    void clear()
    {
        static_assert(sizeof(T) > 0, "the element type must be complete where the list is deleted");
        ptrvector<T> held;
        this->swap(held);
        for (T* p : held)
            delete p;
    }
};
