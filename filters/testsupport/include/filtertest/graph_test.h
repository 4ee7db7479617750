// The fixture of a test around a real filter graph: its own home, COM up,
// the graph and its IMediaControl. What Add puts in stays referenced until
// the end, when the graph stops and the filters leave it, last added first.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "com/objbase.h"
#include "filtertest/graph_holder.h"
#include "sarn/temp_home.h"

namespace filtertest {

class GraphTest : public sarn::test::HomeTest {
 protected:
  // A subclass calls this first and stops on HasFatalFailure().
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    holder_.emplace();
    graph_ = holder_->graph;
    control_ = holder_->control;
    ASSERT_NE(graph_, nullptr);
  }
  // A subclass releases what it holds of the filters first, then calls this.
  void TearDown() override {
    holder_.reset();
    graph_ = nullptr;
    control_ = nullptr;
    CoUninitialize();
  }
  // Adds a filter under name, keeping a reference of its own; answers AddFilter's
  // result, E_POINTER without a graph or a filter.
  HRESULT Add(IBaseFilter* filter, LPCWSTR name) { return holder_ ? holder_->Add(filter, name) : E_POINTER; }

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;

 private:
  std::optional<GraphHolder> holder_;
};

}  // namespace filtertest
