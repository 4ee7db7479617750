// The fixture of a test around a real filter graph: its own home, COM up,
// the graph and its IMediaControl. What Add puts in stays referenced until
// the end, when the graph stops and the filters leave it, last added first.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "com/objbase.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"
#include "sarn/temp_home.h"

namespace filtertest {

class GraphTest : public sarn::test::HomeTest {
 protected:
  // A subclass calls this first and stops on HasFatalFailure().
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
  }
  // A subclass releases what it holds of the filters first, then calls this.
  void TearDown() override {
    if (control_) control_->Stop();
    if (graph_)
      for (auto f = filters_.rbegin(); f != filters_.rend(); ++f) graph_->RemoveFilter(*f);
    if (control_) control_->Release();
    if (graph_) graph_->Release();
    for (auto f = filters_.rbegin(); f != filters_.rend(); ++f) (*f)->Release();
    CoUninitialize();
  }
  // Adds a filter under name, keeping a reference of its own; answers AddFilter's
  // result, E_POINTER without a graph or a filter.
  HRESULT Add(IBaseFilter* filter, LPCWSTR name) {
    if (!graph_ || !filter) return E_POINTER;
    filter->AddRef();
    filters_.push_back(filter);
    return graph_->AddFilter(filter, name);
  }

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;

 private:
  std::vector<IBaseFilter*> filters_;
};

}  // namespace filtertest
