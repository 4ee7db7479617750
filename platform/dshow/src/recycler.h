// Large buffers handed between threads (decoded frames, window pictures) come
// back here when their last holder lets go, so none is allocated per picture.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace dshow::video {

template <class T>
class Recycler : public std::enable_shared_from_this<Recycler<T>> {
 public:
  static std::shared_ptr<Recycler> Make() { return std::shared_ptr<Recycler>(new Recycler); }

  // A kept one when there is one (its contents as they were left), else a new one.
  std::shared_ptr<T> Take() {
    std::unique_ptr<T> item;
    {
      std::lock_guard<std::mutex> l(m_);
      if (!free_.empty()) {
        item = std::move(free_.back());
        free_.pop_back();
      }
    }
    if (!item) item = std::make_unique<T>();
    auto self = this->shared_from_this();  // the pool lives as long as anything it handed out
    return std::shared_ptr<T>(item.release(), [self](T* p) { self->Give(p); });
  }

 private:
  Recycler() = default;
  void Give(T* p) {
    std::unique_ptr<T> item(p);
    std::lock_guard<std::mutex> l(m_);
    if (free_.size() < kKeep) free_.push_back(std::move(item));
  }
  static constexpr size_t kKeep = 4;
  std::mutex m_;
  std::vector<std::unique_ptr<T>> free_;
};

}  // namespace dshow::video
