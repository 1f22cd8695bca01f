#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace stlmesh {

// An allocator that leaves elements made without a value unset, as a plain
// array would: a vector resized with it gets room that the next writes fill,
// without first writing zeros over every page on the resizing thread.
template <class T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible<U>::value) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

// The arrays of a soup that is built in pieces and copied into place by
// several threads: resizing leaves the new entries for the copies to write.
template <class T>
using SoupArray = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace stlmesh
