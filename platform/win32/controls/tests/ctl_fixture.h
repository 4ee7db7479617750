// Controls on a parent window that records what they tell it: WM_COMMAND
// codes, WM_NOTIFY notices (copied while they are alive), WM_DRAWITEM and
// scroll messages; a test can answer a notice code.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "win32/commctrl.h"
#include "win32/ctl_test.h"
#include "wnd_fixture.h"

namespace ctest {

// Fields that a notice does not carry keep their defaults. The -1 values matter because 0 is a
// valid row, column or header item.
struct Notice {
  UINT code = 0;
  UINT_PTR id = 0;
  HWND from = nullptr;
  int item = -1, subItem = -1;  // list view notices
  UINT newState = 0, oldState = 0, changed = 0;
  std::string text;     // label edits: the new text
  bool hasText = false;
  int headerItem = -1;  // header notices
  int width = -1;
  WORD key = 0;
};

// Base of the control tests. Messages to the parent pass through OnParent, which fills the vectors
// below and gives the answers that a test has set beforehand; WM_COMMAND is read from the window
// log instead.
class CtlTest : public wtest::WndTest {
 protected:
  // The order counts: the base class sets up first, and the control classes are registered before
  // a test can call Make. The parent's handler captures this, so the fixture must outlive the
  // messages sent to that window.
  void SetUp() override {
    WndTest::SetUp();
    win32::RegisterControlClasses();
    parent_ = wtest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 800, 700}, 0,
                          [this](HWND, UINT m, WPARAM w, LPARAM l) { return OnParent(m, w, l); });
  }

  // Takes corners, not a size: {10, 10, 310, 210} makes a control 300 wide and 200 high. For a
  // child window the menu argument carries the control id.
  HWND Make(const char* cls, const char* text, DWORD style, RECT r, int id, DWORD ex = 0) {
    return CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, parent_, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                          nullptr);
  }

  // WM_COMMAND notification codes from a control id, in order.
  std::vector<int> Commands(int id) {
    std::vector<int> out;
    for (auto& e : wtest::Entries(WM_COMMAND))
      if (e.hwnd == parent_ && LOWORD(e.wParam) == id) out.push_back(HIWORD(e.wParam));
    return out;
  }
  std::vector<Notice> Notices(UINT code) {
    std::vector<Notice> out;
    for (auto& n : notices_)
      if (n.code == code) out.push_back(n);
    return out;
  }
  // Forgets what was recorded but keeps the settings: answers_, measureHeight_, dispText_ and the
  // compares_ count stay as they were.
  void ClearRecords() {
    wtest::ClearLog();
    notices_.clear();
    draws_.clear();
    measures_.clear();
  }

  HWND parent_ = nullptr;
  std::map<UINT, LRESULT> answers_;  // notice code -> what the parent answers
  std::vector<Notice> notices_;
  std::vector<DRAWITEMSTRUCT> draws_;
  std::vector<MEASUREITEMSTRUCT> measures_;
  UINT measureHeight_ = 0;  // what WM_MEASUREITEM answers; 0 leaves the control's own
  int compares_ = 0;        // WM_COMPAREITEM orders item data by value
  std::string dispText_ = "item ";  // LVN_GETDISPINFO answers this and the item data

 private:
  // Returns an empty value for messages it does not answer, and a result for those it does.
  std::optional<LRESULT> OnParent(UINT m, WPARAM, LPARAM l) {
    if (m == WM_DRAWITEM) {
      // A copy of the structure, good for its plain values; the device context in it is valid only
      // while the message is handled.
      draws_.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      return TRUE;
    }
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      if (measureHeight_) mis->itemHeight = measureHeight_;
      // Stored after the height is filled in, so the record shows what the parent answered.
      measures_.push_back(*mis);
      return TRUE;
    }
    if (m == WM_COMPAREITEM) {
      auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
      ++compares_;
      // Compared, not subtracted: item data is unsigned, so 10 - 20 would wrap to a huge number
      // instead of going negative.
      return cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
    }
    if (m != WM_NOTIFY) return std::nullopt;
    auto* h = reinterpret_cast<NMHDR*>(l);
    Notice n;
    n.code = h->code;
    n.id = h->idFrom;
    n.from = h->hwndFrom;
    // The sender's class and the code decide which structure the pointer really leads to, so both
    // are checked before a cast.
    std::string cls = win32::ClassNameOf(h->hwndFrom);
    if (cls == WC_LISTVIEW) {
      if (h->code == LVN_BEGINLABELEDIT || h->code == LVN_ENDLABELEDIT || h->code == LVN_GETDISPINFO) {
        auto* d = reinterpret_cast<NMLVDISPINFO*>(l);
        n.item = d->item.iItem;
        // Answers a text callback within the control's buffer; snprintf cuts to cchTextMax and
        // ends the text. It runs before the copy below, so the recorded notice holds the answer,
        // such as "item 42" for item data 42.
        if (h->code == LVN_GETDISPINFO && (d->item.mask & LVIF_TEXT) && d->item.cchTextMax > 0) {
          std::string t = dispText_ + std::to_string(d->item.lParam);
          std::snprintf(d->item.pszText, static_cast<size_t>(d->item.cchTextMax), "%s", t.c_str());
        }
        // A cancelled label edit comes with a null text, which hasText keeps apart from an edit to
        // an empty string.
        n.hasText = d->item.pszText != nullptr;
        if (n.hasText) n.text = d->item.pszText;
      } else if (h->code == LVN_KEYDOWN) {
        n.key = reinterpret_cast<NMLVKEYDOWN*>(l)->wVKey;
      } else if (h->code != NM_SETFOCUS && h->code != NM_KILLFOCUS && h->code != NM_RETURN) {
        // The three codes excluded above are not read as NMLISTVIEW, since they do not carry its
        // fields.
        auto* v = reinterpret_cast<NMLISTVIEW*>(l);
        n.item = v->iItem;
        n.subItem = v->iSubItem;
        n.newState = v->uNewState;
        n.oldState = v->uOldState;
        n.changed = v->uChanged;
      }
    } else if (cls == WC_HEADER) {
      auto* hd = reinterpret_cast<NMHEADER*>(l);
      n.headerItem = hd->iItem;
      // The item pointer may be null, and the width counts only when the mask says so; otherwise
      // width stays -1.
      if (hd->pitem && (hd->pitem->mask & HDI_WIDTH)) n.width = hd->pitem->cxy;
    }
    // Recorded before the answer is looked up, so a change that the parent refuses is listed too.
    // A code without an answer gets 0, which lets a change go ahead.
    notices_.push_back(n);
    auto it = answers_.find(h->code);
    return it == answers_.end() ? LRESULT{0} : it->second;
  }
};

}  // namespace ctest
