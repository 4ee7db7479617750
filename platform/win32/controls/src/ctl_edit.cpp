// "EDIT": single and multiline text with a selection, typing through WM_CHAR
// and keys, number-only, password, read-only, the text limit and undo.
#include <cctype>

#include "ctl_internal.h"

namespace win32::ctl {
namespace {

// Runs an edit control over text held by DefWindowProc, with selection, limit, password character
// and one undo step in a per-window EditState. Typing, deleting and EM_REPLACESEL all end in
// Replace, which applies the limit, saves the undo text, stores the result and notifies the
// parent. Line messages split the text afresh on each call, so no line table has to be kept in
// step. Positions are byte offsets into the text. Two functions at the end let other code read the
// balloon and the text as displayed.
constexpr int kDefaultLimit = 32767;
// What EM_LIMITTEXT stores for 0, and the cap for larger values, so the limit fits an int.
constexpr int kUnlimited = 0x7FFFFFFE;

struct EditState {
  // The anchor stays put while Shift moves the caret, so the caret may lie before it. SelStart and
  // SelEnd give the ordered pair, and equal values mean no selection.
  int anchor = 0;  // selection: anchor and caret (either order)
  int caret = 0;
  int limit = kDefaultLimit;
  char password = 0;
  bool modified = false;
  // Holds the whole text from before the last undoable edit, not a difference. It counts only
  // while canUndo is set.
  std::string undo;
  bool canUndo = false;
  std::string balloon;
};

std::string TextOf(HWND h) { return WindowText(h); }
// Bypasses EditProc, whose WM_SETTEXT case would reset the selection, the modified flag and undo.
void StoreText(HWND h, const std::string& t) { DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str())); }

void Changed(HWND h) {
  Command(h, EN_UPDATE);
  Command(h, EN_CHANGE);
}

int SelStart(const EditState* s) { return std::min(s->anchor, s->caret); }
int SelEnd(const EditState* s) { return std::max(s->anchor, s->caret); }

// Replaces the selection with text as the user would: the limit applies and
// EN_MAXTEXT tells when text was cut short.
void Replace(HWND h, EditState* s, std::string text, bool undoable, bool notify) {
  std::string t = TextOf(h);
  // Clamped because the text may have become shorter since the selection was set.
  int a = std::clamp(SelStart(s), 0, static_cast<int>(t.size()));
  int b = std::clamp(SelEnd(s), 0, static_cast<int>(t.size()));
  // The selected characters are about to go, so they count as free room. With a limit of 10, 8
  // characters and 3 selected, room is 10 - (8 - 3) = 5, and a 7-character insert is cut to 5.
  long room = static_cast<long>(s->limit) - (static_cast<long>(t.size()) - (b - a));
  bool cut = false;
  if (room < static_cast<long>(text.size())) {
    // Room is negative when the text already exceeds a limit lowered later. Nothing is inserted
    // then.
    text.resize(room > 0 ? static_cast<size_t>(room) : 0);
    cut = true;
  }
  // With nothing to insert and nothing selected the text would not change, so undo and the
  // modified flag are left as they were.
  if (cut && text.empty() && a == b) {
    Command(h, EN_MAXTEXT);
    return;
  }
  if (undoable) {
    s->undo = t;
    s->canUndo = true;
  }
  t.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), text);
  StoreText(h, t);
  s->anchor = s->caret = a + static_cast<int>(text.size());
  s->modified = true;
  // Sent after text, selection and flags are settled, so a parent that queries the control in its
  // handler sees the new state.
  if (notify) Changed(h);
  if (cut) Command(h, EN_MAXTEXT);
}

// Line starts of the text: lines end at "\r\n" (or a lone "\n").
std::vector<int> LineStarts(const std::string& t) {
  std::vector<int> out{0};
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') out.push_back(static_cast<int>(i + 1));
  return out;
}
// Picks the last line that starts at or before pos, so a position past the end belongs to the last
// line.
int LineOf(const std::vector<int>& starts, int pos) {
  int line = 0;
  for (size_t i = 0; i < starts.size(); ++i)
    if (starts[i] <= pos) line = static_cast<int>(i);
  return line;
}
int LineLength(const std::string& t, const std::vector<int>& starts, int line) {
  int a = starts[static_cast<size_t>(line)];
  int b = static_cast<size_t>(line + 1) < starts.size() ? starts[static_cast<size_t>(line) + 1] - 1 : static_cast<int>(t.size());
  if (b > a && t[static_cast<size_t>(b) - 1] == '\r') --b;
  return std::max(0, b - a);
}

// Applies the rules for typed input, such as read-only, digits only and case. EM_REPLACESEL skips
// them and calls Replace directly.
void TypeChar(HWND h, EditState* s, unsigned char c) {
  DWORD st = Style(h);
  if (st & ES_READONLY) return;
  if (c == '\b') {
    if (SelStart(s) == SelEnd(s)) {
      if (s->caret == 0) return;
      // Backspace without a selection selects the character before the caret and lets Replace
      // delete it.
      s->anchor = s->caret - 1;
      std::string t = TextOf(h);
      // A "\r\n" pair goes as one, so no lone "\r" stays behind. With the caret at 4 after
      // "ab\r\n", the anchor moves to 3 and then to 2.
      if (s->anchor > 0 && t[static_cast<size_t>(s->anchor)] == '\n' && t[static_cast<size_t>(s->anchor) - 1] == '\r') --s->anchor;
    }
    Replace(h, s, "", true, true);
    return;
  }
  if (c == '\r' || c == '\n') {
    if (st & ES_MULTILINE) Replace(h, s, "\r\n", true, true);
    return;
  }
  // Drops the remaining control characters, Tab and Escape among them, after the ones with a
  // meaning are handled.
  if (c < 0x20) return;
  if ((st & ES_NUMBER) && !std::isdigit(c)) {
    s->balloon = "Unacceptable Character: You can only type a number here.";
    return;
  }
  if (st & ES_UPPERCASE) c = static_cast<unsigned char>(std::toupper(c));
  if (st & ES_LOWERCASE) c = static_cast<unsigned char>(std::tolower(c));
  Replace(h, s, std::string(1, static_cast<char>(c)), true, true);
}

void MoveCaret(EditState* s, int to, bool extend) {
  s->caret = to;
  if (!extend) s->anchor = to;
}

}  // namespace

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* n = MakeState<EditState>(h);
    if (Style(h) & ES_PASSWORD) n->password = '*';
  }
  auto* s = StateOf<EditState>(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  // Asks DefWindowProc directly, as sending the message to h would re-enter this procedure. Taken
  // before the switch, it is out of date once a case changes the text.
  int len = static_cast<int>(DefWindowProc(h, WM_GETTEXTLENGTH, 0, 0));
  switch (msg) {
    case WM_NCDESTROY:
      FreeState<EditState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(h, msg, wp, lp);
      // New text from the program starts afresh: caret at the start, unmodified, nothing to undo.
      // The limit is not applied here.
      s->anchor = s->caret = 0;
      s->modified = false;
      s->canUndo = false;
      InvalidateRect(h, nullptr, TRUE);
      if (!(Style(h) & ES_MULTILINE)) Changed(h);
      return r;
    }
    case WM_CHAR:
      TypeChar(h, s, static_cast<unsigned char>(wp));
      return 0;
    case WM_KEYDOWN: {
      bool shift = KeyDown(VK_SHIFT);
      switch (wp) {
        case VK_LEFT: MoveCaret(s, std::max(0, s->caret - 1), shift); break;
        case VK_RIGHT: MoveCaret(s, std::min(len, s->caret + 1), shift); break;
        case VK_HOME: MoveCaret(s, 0, shift); break;
        case VK_END: MoveCaret(s, len, shift); break;
        case VK_DELETE:
          if (Style(h) & ES_READONLY) break;
          // Delete without a selection extends it one character forward, then removes it through
          // Replace.
          if (SelStart(s) == SelEnd(s)) s->caret = std::min(len, s->caret + 1);
          Replace(h, s, "", true, true);
          break;
      }
      return 0;
    }
    case EM_GETSEL: {
      int a = SelStart(s), b = SelEnd(s);
      if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(a);
      if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(b);
      // The packed result has 16 bits for each end, so it becomes -1 when either exceeds 65535.
      // The pointers still receive the full values.
      return (a > 0xFFFF || b > 0xFFFF) ? -1 : MAKELONG(a, b);
    }
    case EM_SETSEL: {
      int a = static_cast<int>(wp), b = static_cast<int>(lp);
      // A start of -1 drops the selection at the caret. Otherwise a negative end means the end of
      // the text, so 0 and -1 select everything.
      if (a == -1) {
        s->anchor = s->caret;
        return 0;
      }
      if (b < 0) b = len;
      s->anchor = std::clamp(a, 0, len);
      s->caret = std::clamp(b, 0, len);
      return 0;
    }
    case EM_REPLACESEL:
      Replace(h, s, lp ? reinterpret_cast<LPCSTR>(lp) : "", wp != 0, true);
      return 0;
    case EM_LIMITTEXT:
      s->limit = wp ? static_cast<int>(std::min<WPARAM>(wp, kUnlimited)) : kUnlimited;
      return 0;
    case EM_GETLIMITTEXT:
      return s->limit;
    case EM_SETPASSWORDCHAR:
      s->password = static_cast<char>(wp);
      // Keeps the style in step with the character, since EditDisplayText masks only when both are
      // set.
      SetWindowLongPtr(h, GWL_STYLE, wp ? (Style(h) | ES_PASSWORD) : (Style(h) & ~ES_PASSWORD));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(s->password);
    case EM_SETREADONLY:
      SetWindowLongPtr(h, GWL_STYLE, wp ? (Style(h) | ES_READONLY) : (Style(h) & ~ES_READONLY));
      return TRUE;
    case EM_GETMODIFY:
      return s->modified;
    case EM_SETMODIFY:
      s->modified = wp != 0;
      return 0;
    case EM_CANUNDO:
      return s->canUndo;
    case EM_UNDO: {
      if (!s->canUndo) return FALSE;
      std::string now = TextOf(h);
      StoreText(h, s->undo);
      // Swaps the two texts and leaves canUndo set, so a second EM_UNDO restores what the first
      // one took back.
      s->undo = now;
      s->anchor = s->caret = static_cast<int>(DefWindowProc(h, WM_GETTEXTLENGTH, 0, 0));
      Changed(h);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      s->canUndo = false;
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(LineStarts(TextOf(h)).size());
    case EM_LINEINDEX: {
      auto starts = LineStarts(TextOf(h));
      int line = static_cast<int>(wp) == -1 ? LineOf(starts, s->caret) : static_cast<int>(wp);
      return line >= 0 && static_cast<size_t>(line) < starts.size() ? starts[static_cast<size_t>(line)] : -1;
    }
    case EM_LINEFROMCHAR: {
      auto starts = LineStarts(TextOf(h));
      return LineOf(starts, static_cast<int>(wp) == -1 ? SelStart(s) : static_cast<int>(wp));
    }
    case EM_LINELENGTH: {
      std::string t = TextOf(h);
      auto starts = LineStarts(t);
      int line = LineOf(starts, static_cast<int>(wp) == -1 ? s->caret : static_cast<int>(wp));
      return LineLength(t, starts, line);
    }
    case EM_GETLINE: {
      std::string t = TextOf(h);
      auto starts = LineStarts(t);
      if (!lp || wp >= starts.size()) return 0;
      int line = static_cast<int>(wp);
      int n = LineLength(t, starts, line);
      WORD room;
      // The buffer's first WORD carries its capacity on entry and must be read before the text
      // overwrites it. The copied line gets no terminating null, so the caller relies on the
      // returned length.
      std::memcpy(&room, reinterpret_cast<void*>(lp), sizeof room);
      n = std::min<int>(n, room);
      std::memcpy(reinterpret_cast<char*>(lp), t.data() + starts[static_cast<size_t>(line)], static_cast<size_t>(n));
      return n;
    }
    case WM_CLEAR:
      if (!(Style(h) & ES_READONLY)) Replace(h, s, "", true, true);
      return 0;
    case WM_GETDLGCODE: {
      // Enter stays in a multiline edit with ES_WANTRETURN; Tab and Esc go to the dialog.
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* m = reinterpret_cast<const MSG*>(lp);
      if ((Style(h) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN) && m &&
          (m->message == WM_KEYDOWN || m->message == WM_CHAR) && m->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      Command(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Command(h, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(h);
      // Takes 6 pixels per character over the whole text: x = 20 puts the caret at 3. XOf is
      // signed, so a point left of the window clamps to 0.
      MoveCaret(s, std::clamp(XOf(lp) / 6, 0, len), KeyDown(VK_SHIFT));
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl

namespace win32 {

// The class is checked before the state is read, because other control classes keep different
// objects in the same slot.
std::string EditBalloonText(HWND edit) {
  auto* s = ctl::StateOf<ctl::EditState>(edit);
  return s && ctl::CompareNoCase(ClassNameOf(edit), WC_EDIT) == 0 ? s->balloon : std::string();
}

// Masks each byte of the text with the password character, so the length still shows.
std::string EditDisplayText(HWND edit) {
  std::string t = WindowText(edit);
  auto* s = ctl::CompareNoCase(ClassNameOf(edit), WC_EDIT) == 0 ? ctl::StateOf<ctl::EditState>(edit) : nullptr;
  if (s && s->password && (ctl::Style(edit) & ES_PASSWORD)) return std::string(t.size(), s->password);
  return t;
}

}  // namespace win32
