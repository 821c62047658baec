// Vector storage whose growth leaves new elements uninitialised: for
// buffers that are written in full right after they are sized, where the
// zero-fill of std::vector would be a second pass over the memory.
#pragma once
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <typename T>
struct TNoFillAllocator : std::allocator<T> {
  using value_type = T;
  TNoFillAllocator() = default;
  template <typename U>
  TNoFillAllocator(const TNoFillAllocator<U>&) noexcept {}
  template <typename U>
  struct rebind {
    using other = TNoFillAllocator<U>;
  };
  // resize() default-initialises (no value for trivial types); anything
  // given a value is constructed from it as usual.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const TNoFillAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using TNoFillVector = std::vector<T, TNoFillAllocator<T>>;
