// A fixed-size array of trivially copyable values (ones whose default is all
// zero bytes: numbers, structs of numbers) that starts out all zero
// without writing them: a large one comes as fresh zero pages from the
// system, paid for only where it is written (a frame buffer, a screen,
// a table most of whose entries stay empty).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace vantor::platform {

template <class T>
class ZeroedBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ZeroedBuffer() = default;
  explicit ZeroedBuffer(size_t count) { reset(count); }
  ZeroedBuffer(const ZeroedBuffer& other) { *this = other; }
  ZeroedBuffer(ZeroedBuffer&& other) noexcept { swap(other); }
  ~ZeroedBuffer() { std::free(data_); }

  ZeroedBuffer& operator=(const ZeroedBuffer& other) {
    if (this != &other) {
      ZeroedBuffer copy;
      copy.allocate(other.size_, false);
      if (other.size_ > 0) std::memcpy(copy.data_, other.data_, other.size_ * sizeof(T));
      swap(copy);
    }
    return *this;
  }
  ZeroedBuffer& operator=(ZeroedBuffer&& other) noexcept {
    ZeroedBuffer moved(std::move(other));
    swap(moved);
    return *this;
  }

  // `count` zero values in place of the old ones (throws std::bad_alloc,
  // leaving the old ones, when there is no memory for them).
  void reset(size_t count) {
    ZeroedBuffer fresh;
    fresh.allocate(count, true);
    swap(fresh);
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void swap(ZeroedBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }

 private:
  void allocate(size_t count, bool zero) {
    if (count == 0) return;
    if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* memory = zero ? std::calloc(count, sizeof(T)) : std::malloc(count * sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(memory);
    size_ = count;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vantor::platform
