// Releasing an interface slot of the graph control.
#pragma once

namespace check {

template <class T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace check
