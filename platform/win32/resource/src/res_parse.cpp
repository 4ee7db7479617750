// The statements of a resource script after preprocessing: DIALOG/DIALOGEX,
// MENU/MENUEX, ACCELERATORS, STRINGTABLE, DLGINIT, ICON/BITMAP/CURSOR by file;
// TOOLBAR; LANGUAGE; VERSIONINFO and other blocks are skipped.
#include <strings.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "res_internal.h"
#include "win32/codepage.h"
#include "win32/path.h"
#include "win32/system.h"

namespace win32::res {
namespace {

// Window style bits as long, so they combine with expression results without casts until Style or
// Dialog narrows them to DWORD.
constexpr long kChild = 0x40000000L, kVisible = 0x10000000L, kTabStop = 0x00010000L, kGroup = 0x00020000L,
               kBorder = 0x00800000L, kCaption = 0x00C00000L, kPopup = 0x80000000L, kSysMenu = 0x00080000L,
               kSetFont = 0x40;
constexpr UINT kMfGrayed = 0x1, kMfDisabled = 0x2, kMfChecked = 0x8, kMfPopup = 0x10, kMfMenuBarBreak = 0x20,
               kMfMenuBreak = 0x40, kMfSeparator = 0x800, kMfHelp = 0x4000;
constexpr BYTE kFVirtKey = 0x01, kFNoInvert = 0x02, kFShift = 0x04, kFControl = 0x08, kFAlt = 0x10;
// Message number that marks a combo box string in DLGINIT data. Entries with another message are
// stepped over.
constexpr int kCbAddString = 0x0403;

// The short control statements: class, default style beyond WS_CHILD|WS_VISIBLE, and
// whether a title comes first.
struct ShortControl {
  const char* keyword;
  const char* className;
  long style;
  bool text;
};
// The low digits choose the kind of control within its class. CONTROL and ICON are absent because
// their fields come in another order or number, so Control reads them in branches of their own.
const ShortControl kShortControls[] = {
    {"LTEXT", "Static", 0x0 | kGroup, true},         {"RTEXT", "Static", 0x2 | kGroup, true},
    {"CTEXT", "Static", 0x1 | kGroup, true},         {"PUSHBUTTON", "Button", 0x0 | kTabStop, true},
    {"DEFPUSHBUTTON", "Button", 0x1 | kTabStop, true}, {"CHECKBOX", "Button", 0x2 | kTabStop, true},
    {"AUTOCHECKBOX", "Button", 0x3 | kTabStop, true}, {"RADIOBUTTON", "Button", 0x4 | kTabStop, true},
    {"STATE3", "Button", 0x5 | kTabStop, true},       {"AUTO3STATE", "Button", 0x6 | kTabStop, true},
    {"GROUPBOX", "Button", 0x7, true},               {"AUTORADIOBUTTON", "Button", 0x9 | kTabStop, true},
    {"PUSHBOX", "Button", 0xA | kTabStop, true},      {"EDITTEXT", "Edit", 0x0 | kBorder | kTabStop, false},
    {"COMBOBOX", "ComboBox", 0x1 | kTabStop, false},  {"LISTBOX", "ListBox", 0x1 | kBorder, false},
    {"SCROLLBAR", "ScrollBar", 0x0, false},
};

// Predefined classes that CONTROL may name without quotes.
const char* const kClassWords[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};

// Words accepted after a resource type and then dropped.
const char* const kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "DISCARDABLE",
                                      "PURE",    "IMPURE",     "SHARED",   "NONSHARED"};
// Known types whose content is not kept. A type that is neither handled in Resource nor listed
// here is an error, so a misspelt type stops the parse instead of being passed over.
const char* const kSkippedTypes[] = {"VERSIONINFO", "TEXTINCLUDE", "DESIGNINFO", "GUIDELINES",
                                     "RCDATA", "HTML", "AFX_DIALOG_LAYOUT", "MESSAGETABLE", "PNG",
                                     "RT_MANIFEST", "FONT", "AVI", "WAVE", "TYPELIB", "REGISTRY"};

// Callers use this to leave plain text as it is and convert the rest through wide characters.
bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Bytes of code page (0: the ANSI page) as wide text; false when they are not valid in it.
bool Decode(const std::string& s, UINT page, std::wstring* out) {
  out->clear();
  // MultiByteToWideChar fails on a length of zero, so empty text has to succeed before the call.
  if (s.empty()) return true;
  const int len = static_cast<int>(s.size());
  // The first call, with no buffer, returns the number of wide characters needed; the second fills
  // them in. Zero means failure, which MB_ERR_INVALID_CHARS also forces for bytes that the page
  // does not define.
  int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, s.data(), len, nullptr, 0);
  if (n <= 0) return false;
  out->resize(static_cast<size_t>(n));
  return MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, s.data(), len, out->data(), n) == n;
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values other than EOF, so bytes from 0x80 up must pass
  // through unsigned char.
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// A recursive descent parser with one token position. Its methods return false after Fail has
// written the message, and callers pass that false straight up. Results go into the set as they
// are read, so a failed parse can leave it partly filled. The token list is held by reference and
// must outlive the parser unchanged.
class Parser {
 public:
  Parser(const Tokens& t, ResourceSet* out, std::string* error) : t_(t), out_(out), error_(error) {}

  // DLGINIT data is attached after the last statement, because its block may stand before or after
  // the dialog it belongs to.
  bool Script() {
    while (Peek().kind != Token::End) {
      const Token& tok = Peek();
      // Starting again from the script's language ends the effect of a LANGUAGE statement that
      // stood inside the previous resource.
      language_ = scriptLanguage_;
      if (IsWord(tok, "LANGUAGE")) {
        Next();
        if (!Language(&scriptLanguage_)) return false;
      } else if (IsWord(tok, "STRINGTABLE")) {
        Next();
        if (!StringTable()) return false;
      } else if (!Resource()) {
        return false;
      }
    }
    return ResolveDlgInit();
  }

  // A whole expression; true only when it takes every token.
  bool WholeExpr(long* v) { return Expr(v) && Peek().kind == Token::End; }

 private:
  // One DLGINIT block, held back until the whole script has been read.
  struct DlgInit {
    ResourceId dialog;
    LANGID language = 0x0409;
    // Name token of the block, kept so that errors found in ResolveDlgInit still point at the
    // script.
    Token where;
    std::vector<std::pair<int, std::string>> strings;  // control id, CB_ADDSTRING text
  };

  // A position past the end gives the last token again: with three tokens and pos_ at 2, Peek(5)
  // looks at index 2. The list must hold at least one token, since size() - 1 would wrap around on
  // an empty one.
  const Token& Peek(size_t k = 0) const {
    size_t i = std::min(pos_ + k, t_.list.size() - 1);
    return t_.list[i];
  }
  // Stays on the last token once it is reached, so loops can meet End repeatedly and test for it.
  // The reference points into the token list and remains valid after later calls.
  const Token& Next() {
    const Token& tok = Peek();
    if (pos_ < t_.list.size() - 1) ++pos_;
    return tok;
  }
  // The match is exact and needs an identifier, so a quoted "BEGIN" does not open a block.
  static bool IsWord(const Token& tok, const char* w) { return tok.kind == Token::Ident && tok.text == w; }
  static bool IsOpen(const Token& tok) { return IsWord(tok, "BEGIN") || tok.Is(Token::Punct, "{"); }
  static bool IsClose(const Token& tok) { return IsWord(tok, "END") || tok.Is(Token::Punct, "}"); }
  // Consumes the token only on a match, which makes it the test for optional punctuation; Expect
  // is the form that reports an error.
  bool Accept(const char* punct) {
    if (!Peek().Is(Token::Punct, punct)) return false;
    Next();
    return true;
  }
  bool AcceptWord(const char* w) {
    if (!IsWord(Peek(), w)) return false;
    Next();
    return true;
  }

  // Returns false so that a caller can report and leave in one statement. The error pointer may be
  // null.
  bool Fail(const Token& tok, const std::string& msg) {
    if (error_) *error_ = Where(t_, tok) + msg;
    return false;
  }
  static std::string Describe(const Token& tok) {
    switch (tok.kind) {
      case Token::End: return "end of file";
      case Token::String: return "\"" + tok.raw + "\"";
      default: return "'" + tok.text + "'";
    }
  }
  bool Expect(const char* punct) {
    if (Accept(punct)) return true;
    return Fail(Peek(), std::string("expected '") + punct + "' but found " + Describe(Peek()));
  }
  bool ExpectOpen() {
    if (IsOpen(Peek())) return Next(), true;
    return Fail(Peek(), "expected BEGIN or '{' but found " + Describe(Peek()));
  }
  // A string and those right after it, joined, in UTF-8.
  bool ExpectString(std::string* s, const char* what) {
    if (Peek().kind != Token::String) return Fail(Peek(), std::string("expected ") + what + " but found " + Describe(Peek()));
    s->clear();
    do {
      // Pieces are converted one by one with their own code page, so a joined string may mix
      // pages.
      const Token& tok = Next();
      std::wstring wide;
      if (IsAscii(tok.text)) {
        *s += tok.text;
      } else if (Decode(tok.text, tok.codePage, &wide)) {
        *s += FromWide(wide, CP_UTF8);
      } else {
        // Page 0 stands for the ANSI page, so the message gives that page's actual number.
        return Fail(tok, "text is not valid in code page " + std::to_string(tok.codePage ? tok.codePage : CodePage()));
      }
    } while (Peek().kind == Token::String);
    return true;
  }

  // "LANGUAGE primary, sub" after its word.
  bool Language(LANGID* out) {
    long a, b;
    const Token& at = Peek();
    if (!Expr(&a) || !Expect(",") || !Expr(&b)) return false;
    // A language id has 10 bits for the primary part and 6 for the sub part. LANGUAGE 9, 1 gives
    // (1 << 10) | 9 = 0x0409, the parser's default; a larger part would spill into the other.
    if (a < 0 || a > 0x3FF || b < 0 || b > 0x3F) return Fail(at, "language out of range");
    *out = MAKELANGID(a, b);
    return true;
  }

  // Expressions: C operators; NOT x is ~x inside, and at the top of a style
  // (Style) clears x from the default bits.
  bool Primary(long* v) {
    // Reads one operand with its prefix operators. These call Primary again rather than Expr, so
    // they bind tighter than binary operators: -2 + 3 is (-2) + 3 = 1.
    const Token& tok = Next();
    if (tok.kind == Token::Number) return *v = tok.num, true;
    // NOT arrives as an identifier too, so it has to be kept out of the name lookup.
    if (tok.kind == Token::Ident && tok.text != "NOT") {
      if (BuiltinValue(tok.text, v)) return true;
      return Fail(tok, "unknown name '" + tok.text + "'");
    }
    const bool nested = tok.Is(Token::Punct, "(") || tok.Is(Token::Ident, "NOT") || tok.Is(Token::Punct, "-") ||
                        tok.Is(Token::Punct, "~") || tok.Is(Token::Punct, "!") || tok.Is(Token::Punct, "+");
    if (!nested) return Fail(tok, "expected a number but found " + Describe(tok));
    // Each level costs stack; a hostile script must not exhaust it.
    if (exprDepth_ >= kMaxExprDepth) return Fail(tok, "expression nested too deeply");
    ++exprDepth_;
    // Parentheses restart at the lowest precedence; the other prefixes take a single operand. The
    // depth is lowered again before the result is examined, so it stays balanced on failure as
    // well.
    bool ok = tok.text == "(" ? Expr(v) && Expect(")") : Primary(v);
    --exprDepth_;
    // For parentheses and unary plus the inner value is already the result.
    if (!ok || tok.text == "(" || tok.text == "+") return ok;
    if (tok.text == "-") {
      std::string why;
      // Negate can refuse a value; its reason then becomes the error at the minus sign.
      return Negate(*v, v, &why) || Fail(tok, why);
    }
    *v = tok.text == "!" ? !*v : ~*v;  // NOT x is ~x inside an expression
    return true;
  }

  // Higher numbers bind tighter. A token that is no binary operator gives -1, which lies below the
  // lowest level in use and so ends the loop in Binary.
  static int Precedence(const Token& tok) {
    if (tok.kind != Token::Punct) return -1;
    const std::string& o = tok.text;
    if (o == "|") return 1;
    if (o == "^") return 2;
    if (o == "&") return 3;
    if (o == "<<" || o == ">>") return 4;
    if (o == "+" || o == "-") return 5;
    if (o == "*" || o == "/" || o == "%") return 6;
    return -1;
  }

  // Precedence climbing: takes an operand, then folds in operators that bind at least as tightly
  // as minPrec. The right side is read one level higher, which groups equal operators from the
  // left: for 10 - 4 - 3 the inner call stops after 4, giving 6 and then 3. In 2 + 3 * 4 the inner
  // call takes 3 * 4 first.
  bool Binary(int minPrec, long* v) {
    if (!Primary(v)) return false;
    for (int p; (p = Precedence(Peek())) >= minPrec;) {
      const Token& op = Next();
      long r;
      if (!Binary(p + 1, &r)) return false;
      std::string why;
      if (!Arith(op.text, *v, r, v, &why)) return Fail(op, why);
    }
    return true;
  }

  bool Expr(long* v) { return Binary(1, v); }

  // Applies the terms between | signs to the default bits from left to right. Starting from
  // 0x50000000, "NOT 0x10000000 | 0x00800000" first leaves 0x40000000 and then gives 0x40800000. A
  // later term can set again what an earlier NOT cleared.
  bool Style(long base, DWORD* v) {
    do {
      bool clear = AcceptWord("NOT");
      long x;
      // Level 2 lies just above |, so the operand stops there and the loop sees the next term,
      // with its own NOT.
      if (!Binary(2, &x)) return false;
      base = clear ? (base & ~x) : (base | x);
    } while (Accept("|"));
    *v = static_cast<DWORD>(base);
    return true;
  }

  bool Int(int* v) {
    long x;
    if (!Expr(&x)) return false;
    *v = static_cast<int>(x);
    return true;
  }

  // Takes a single token, not an expression: a number from 0 to 65535 becomes the id, while a word
  // or string becomes a name in upper case, so that names differing in case compare equal.
  bool Name(ResourceId* id) {
    const Token& tok = Next();
    if (tok.kind == Token::Number) {
      if (tok.num < 0 || tok.num > 0xFFFF) return Fail(tok, "resource id out of range");
      id->id = static_cast<WORD>(tok.num);
      return true;
    }
    if (tok.kind == Token::Ident || tok.kind == Token::String) {
      id->name = Upper(tok.text);
      return true;
    }
    return Fail(tok, "expected a resource name but found " + Describe(tok));
  }

  void SkipMemoryOptions() {
    // Options may come in any order and repeat. For MOVEABLE PRELOAD the first pass takes
    // MOVEABLE, the second PRELOAD, which stands earlier in the table, and the third finds nothing
    // and ends the loop.
    for (bool more = true; more;) {
      more = false;
      for (const char* o : kMemoryOptions)
        if (AcceptWord(o)) more = true;
    }
  }

  // LANGUAGE (of this resource alone), CHARACTERISTICS and VERSION before a block.
  bool SkipOptionalStatements() {
    for (;;) {
      if (AcceptWord("LANGUAGE")) {
        // Changes language_ alone, so callers run this before they test for duplicates or store
        // the language.
        if (!Language(&language_)) return false;
      } else if (AcceptWord("CHARACTERISTICS") || AcceptWord("VERSION")) {
        // The value is read to move past it and then dropped.
        long a;
        if (!Expr(&a)) return false;
      } else {
        return true;
      }
    }
  }

  bool SkipBlock() {
    const Token& start = Peek();
    if (!ExpectOpen()) return false;
    // BEGIN and { count alike, as do END and }, so nested blocks are passed over whole. If the
    // tokens run out, the error points at the opening token, where the reader can find the
    // unclosed block.
    for (int depth = 1; depth > 0;) {
      const Token& tok = Next();
      if (tok.kind == Token::End) return Fail(start, "block without END");
      if (IsOpen(tok)) ++depth;
      if (IsClose(tok)) --depth;
    }
    return true;
  }

  // Names may repeat in other languages.
  template <class T>
  bool CheckNew(const std::vector<T>& v, const ResourceId& id, const Token& where, const char* type) {
    // Compares with the current language_, so a LANGUAGE statement belonging to the resource must
    // have been read first.
    for (const T& x : v)
      if (x.name == id && x.language == language_)
        return Fail(where, std::string("duplicate ") + type + " " + id.ToString());
    return true;
  }

  // The name comes before the type, so it is read without knowing what it names and is then handed
  // to the method for that type.
  bool Resource() {
    const Token nameTok = Peek();
    ResourceId id;
    if (!Name(&id)) return false;
    const Token type = Next();
    // A numeric type is user-defined, and its content is not kept.
    if (type.kind == Token::Number) return SkipUserResource();
    if (type.kind != Token::Ident)
      return Fail(type, "expected a resource type after " + Describe(nameTok) + " but found " + Describe(type));
    // These options follow the type directly, so taking them here spares the methods for the
    // individual types.
    SkipMemoryOptions();
    const std::string& w = type.text;
    if (w == "DIALOG" || w == "DIALOGEX") return Dialog(id, w == "DIALOGEX", nameTok);
    if (w == "MENU" || w == "MENUEX") return Menu(id, w == "MENUEX", nameTok);
    if (w == "ACCELERATORS") return Accelerators(id, nameTok);
    if (w == "ICON") return Image(id, ImageKind::Icon, nameTok);
    if (w == "BITMAP") return Image(id, ImageKind::Bitmap, nameTok);
    if (w == "CURSOR") return Image(id, ImageKind::Cursor, nameTok);
    if (w == "DLGINIT") return DlgInitBlock(id, nameTok);
    if (w == "TOOLBAR") return Toolbar(id, nameTok);
    for (const char* s : kSkippedTypes)
      if (w == s) return SkipUserResource();
    return Fail(type, "unknown resource type '" + w + "'");
  }

  // A resource kept in a file, or a header followed by a block.
  bool SkipUserResource() {
    // Needed for numeric types, which leave Resource before it skips the options; for named types
    // nothing is left to take.
    SkipMemoryOptions();
    if (Peek().kind == Token::String) {
      Next();
      return true;
    }
    // Passes over header statements, such as the version numbers before a VERSIONINFO block.
    while (!IsOpen(Peek())) {
      if (Peek().kind == Token::End) return Fail(Peek(), "expected BEGIN or '{' but found end of file");
      Next();
    }
    return SkipBlock();
  }

  // Reads position and size, header statements in free order, then the controls. The dialog joins
  // the set only after its END.
  bool Dialog(const ResourceId& id, bool ex, const Token& where) {
    DialogResource d;
    d.name = id;
    d.extended = ex;
    if (!Int(&d.x) || !Expect(",") || !Int(&d.y) || !Expect(",") || !Int(&d.cx) || !Expect(",") || !Int(&d.cy))
      return false;
    // The help id after the size exists only in DIALOGEX.
    if (ex && Accept(",")) {
      long h;
      if (!Expr(&h)) return false;
      d.helpId = static_cast<DWORD>(h);
    }
    bool hasStyle = false, hasCaption = false;
    DWORD style = 0;
    for (;;) {
      const Token& tok = Peek();
      if (IsOpen(tok)) break;
      if (tok.kind != Token::Ident) return Fail(tok, "expected BEGIN or '{' but found " + Describe(tok));
      Next();
      const std::string& w = tok.text;
      if (w == "STYLE") {
        // Starts from 0, so the defaults further down do not mix with a written style; a second
        // STYLE replaces the first.
        if (!Style(0, &style)) return false;
        hasStyle = true;
      } else if (w == "EXSTYLE") {
        if (!Style(0, &d.exStyle)) return false;
      } else if (w == "CAPTION") {
        if (!ExpectString(&d.caption, "a caption")) return false;
        hasCaption = true;
      } else if (w == "FONT") {
        if (!Int(&d.font.pointSize) || !Expect(",") || !ExpectString(&d.font.face, "a font name")) return false;
        // Weight and italic come as a pair, and the character set may follow them, as in FONT 8,
        // "Tahoma", 400, 0, 1.
        if (Accept(",")) {
          int italic = 0;
          if (!Int(&d.font.weight) || !Expect(",") || !Int(&italic)) return false;
          d.font.italic = italic != 0;
          if (Accept(",") && !Int(&d.font.charset)) return false;
        }
        d.hasFont = true;
      } else if (w == "MENU") {
        if (!Name(&d.menu)) return false;
      } else if (w == "CLASS") {
        ResourceId cls;
        // A quoted class keeps its case, while an unquoted one goes through Name and so becomes
        // upper case, or a number in text form.
        if (Peek().kind == Token::String) {
          d.className = Peek().text;
          Next();
        } else if (!Name(&cls)) {
          return false;
        } else {
          d.className = cls.ToString();
        }
      } else if (w == "LANGUAGE") {
        if (!Language(&language_)) return false;
      } else if (w == "CHARACTERISTICS" || w == "VERSION") {
        long a;
        if (!Expr(&a)) return false;
      } else {
        return Fail(tok, "unknown dialog statement '" + w + "'");
      }
    }
    // The default applies only without a STYLE statement: 0x80880000. CAPTION and FONT then add
    // their bits in either case, so a dialog with both and no STYLE ends up with 0x80C80040. An
    // empty caption counts too, because hasCaption records the statement and not its text.
    d.style = hasStyle ? style : static_cast<DWORD>(kPopup | kBorder | kSysMenu);
    if (hasCaption) d.style |= static_cast<DWORD>(kCaption);
    if (d.hasFont) d.style |= static_cast<DWORD>(kSetFont);
    Next();  // BEGIN
    while (!IsClose(Peek())) {
      if (Peek().kind == Token::End) return Fail(where, "dialog without END");
      DialogItem item;
      if (!Control(ex, &item)) return false;
      d.items.push_back(std::move(item));
    }
    Next();
    // Has to wait until the header is read, since a LANGUAGE statement there changes what counts
    // as a duplicate.
    if (!CheckNew(out_->dialogs, id, where, "DIALOG")) return false;
    d.language = language_;
    out_->dialogs.push_back(std::move(d));
    return true;
  }

  // A title is text, the name of an image, or a numeric id, told apart by the first token.
  bool Title(DialogItem* item) {
    const Token& tok = Peek();
    if (tok.kind == Token::String) return ExpectString(&item->text, "a title");
    long builtin;
    // A word with a numeric value begins an expression and is left for Int to read again; the
    // value found here is not used. A word without one is taken as a name.
    if (tok.kind == Token::Ident && !BuiltinValue(tok.text, &builtin)) {
      item->text = Next().text;  // an image by name
      return true;
    }
    int v;
    if (!Int(&v)) return false;
    item->textId = v;
    return true;
  }

  bool Rect(DialogItem* item) {
    return Int(&item->x) && Expect(",") && Int(&item->y) && Expect(",") && Int(&item->cx) && Expect(",") &&
           Int(&item->cy);
  }

  // [, style [, exstyle [, helpid]]] after a control's rectangle.
  bool Tail(long base, DialogItem* item) {
    // The base style stands when nothing follows the rectangle. Otherwise the written style is
    // added to it, and NOT can clear its bits.
    item->style = static_cast<DWORD>(base);
    if (Accept(",") && !Style(base, &item->style)) return false;
    if (Accept(",") && !Style(0, &item->exStyle)) return false;
    if (Accept(",")) {
      long h;
      if (!Expr(&h)) return false;
      item->helpId = static_cast<DWORD>(h);
    }
    return true;
  }

  bool Control(bool ex, DialogItem* item) {
    const Token kw = Next();
    if (kw.kind != Token::Ident) return Fail(kw, "expected a control statement but found " + Describe(kw));
    const std::string& w = kw.text;
    bool ok;
    if (w == "CONTROL") {
      // CONTROL places class and style before the rectangle, so it cannot share Tail, which
      // expects the style after it.
      ok = Title(item) && Expect(",") && Int(&item->id) && Expect(",") && ControlClass(item) && Expect(",") &&
           Style(kChild | kVisible, &item->style) && Expect(",") && Rect(item);
      if (ok && Accept(",")) ok = Style(0, &item->exStyle);
      if (ok && Accept(",")) {
        long h;
        ok = Expr(&h);
        item->helpId = static_cast<DWORD>(h);
      }
    } else if (w == "ICON") {
      item->className = "Static";
      ok = Title(item) && Expect(",") && Int(&item->id) && Expect(",") && Int(&item->x) && Expect(",") &&
           Int(&item->y);
      item->style = static_cast<DWORD>(kChild | kVisible | 0x3);
      // The size of an icon is optional, but a style can follow only after it, so the first comma
      // here must introduce the width.
      if (ok && Accept(",")) ok = Int(&item->cx) && Expect(",") && Int(&item->cy);
      if (ok) ok = Tail(kChild | kVisible | 0x3, item);
    } else {
      const ShortControl* sc = nullptr;
      for (const ShortControl& s : kShortControls)
        if (w == s.keyword) sc = &s;
      if (!sc) return Fail(kw, "unknown control statement '" + w + "'");
      item->className = sc->className;
      // COMBOBOX's default CBS_SIMPLE gives way to the kind the statement names.
      bool combo = w == "COMBOBOX";
      // EDITTEXT, COMBOBOX, LISTBOX and SCROLLBAR have no title and begin with the id. For a combo
      // box the two kind bits are taken out of the base: a written style of 2 ORed onto the
      // default 1 would give 3, which is a different kind.
      ok = (!sc->text || (Title(item) && Expect(","))) && Int(&item->id) && Expect(",") && Rect(item) &&
           Tail(kChild | kVisible | (combo ? sc->style & ~0x3L : sc->style), item);
      // No kind was named, so the default returns.
      if (ok && combo && !(item->style & 0x3)) item->style |= 0x1;
    }
    if (!ok) return false;
    // In a plain DIALOG a block here is not accepted; the next call to Control reports it.
    if (ex && IsOpen(Peek())) return SkipBlock();  // control data
    return true;
  }

  bool ControlClass(DialogItem* item) {
    const Token& tok = Peek();
    if (tok.kind == Token::String) return ExpectString(&item->className, "a class name");
    // Unquoted classes match without regard to case and are stored in the table's spelling.
    // Classes outside the table must be quoted.
    if (tok.kind == Token::Ident)
      for (const char* c : kClassWords)
        if (strcasecmp(c, tok.text.c_str()) == 0) {
          item->className = c;
          Next();
          return true;
        }
    return Fail(tok, "expected a control class but found " + Describe(tok));
  }

  bool Menu(const ResourceId& id, bool ex, const Token& where) {
    MenuResource m;
    m.name = id;
    m.extended = ex;
    if (!SkipOptionalStatements() || !CheckNew(out_->menus, id, where, "MENU")) return false;
    if (!MenuItems(ex, &m.items)) return false;
    m.language = language_;
    out_->menus.push_back(std::move(m));
    return true;
  }

  // Commas between flag words are optional. The flags are nonzero, so 0 means that the next token
  // is no flag word; it is left for the caller.
  bool MenuFlags(UINT* flags) {
    for (;;) {
      Accept(",");
      const Token& tok = Peek();
      UINT f = IsWord(tok, "CHECKED") ? kMfChecked : IsWord(tok, "GRAYED") ? kMfGrayed
             : IsWord(tok, "INACTIVE") ? kMfDisabled : IsWord(tok, "MENUBREAK") ? kMfMenuBreak
             : IsWord(tok, "MENUBARBREAK") ? kMfMenuBarBreak : IsWord(tok, "HELP") ? kMfHelp : 0;
      if (!f) return true;
      Next();
      *flags |= f;
    }
  }

  // MENUEX: [, id [, type [, state [, helpid]]]]
  bool MenuExTail(MenuItem* item, bool popup) {
    long v;
    if (!Accept(",")) return true;
    // The id may be left blank, as in MENUITEM "Open",, 0, in which case it keeps its default.
    if (!Peek().Is(Token::Punct, ",")) {
      if (!Expr(&v)) return false;
      item->id = static_cast<UINT>(v);
    }
    // Fields 0 and 1, type and state, both go into flags; field 2 is the help id and is read for
    // popups alone. POPUP "File", 100, 0, 8, 7 gives id 100, flag 8 and help id 7.
    for (int field = 0; field < (popup ? 3 : 2) && Accept(","); ++field) {
      if (!Expr(&v)) return false;
      if (field == 2)
        item->helpId = static_cast<DWORD>(v);
      else
        item->flags |= static_cast<UINT>(v);
    }
    return true;
  }

  // Calls itself for the contents of a popup. Every level consumes its own BEGIN and END, so the
  // caller continues at the item after the popup.
  bool MenuItems(bool ex, std::vector<MenuItem>* items) {
    const Token start = Peek();
    if (!ExpectOpen()) return false;
    while (!IsClose(Peek())) {
      const Token kw = Next();
      MenuItem item;
      if (IsWord(kw, "MENUITEM")) {
        // A separator has neither text nor id in both menu forms.
        if (AcceptWord("SEPARATOR")) {
          item.flags = kMfSeparator;
        } else if (!ExpectString(&item.text, "a menu text")) {
          return false;
        } else if (ex) {
          if (!MenuExTail(&item, false)) return false;
        } else {
          long v;
          if (!Expect(",") || !Expr(&v) || !MenuFlags(&item.flags)) return false;
          item.id = static_cast<UINT>(v);
        }
      } else if (IsWord(kw, "POPUP")) {
        if (!ExpectString(&item.text, "a menu text")) return false;
        // In the plain form a popup has flags but no id, unlike MENUEX.
        if (ex ? !MenuExTail(&item, true) : !MenuFlags(&item.flags)) return false;
        item.flags |= kMfPopup;
        if (!MenuItems(ex, &item.items)) return false;
      } else if (kw.kind == Token::End) {
        return Fail(start, "menu without END");
      } else {
        return Fail(kw, "expected MENUITEM or POPUP but found " + Describe(kw));
      }
      items->push_back(std::move(item));
    }
    Next();
    return true;
  }

  bool Accelerators(const ResourceId& id, const Token& where) {
    AcceleratorTable table;
    table.name = id;
    const Token start = Peek();
    if (!SkipOptionalStatements() || !CheckNew(out_->accelerators, id, where, "ACCELERATORS")) return false;
    table.language = language_;
    if (!ExpectOpen()) return false;
    while (!IsClose(Peek())) {
      if (Peek().kind == Token::End) return Fail(start, "accelerator table without END");
      // Kept until the options have been read, because the meaning of a quoted key depends on
      // whether VIRTKEY follows.
      const Token ev = Peek();
      int key = 0;
      bool control = false;
      if (ev.kind == Token::String) {
        Next();
        // The key is a character of the ANSI page, whatever the script's page.
        std::string s = ev.text;
        std::wstring wide;
        // ASCII text and text already in the ANSI page need no conversion. Other text is converted
        // before the length test below, which counts ANSI bytes.
        if (!IsAscii(s) && ev.codePage && ev.codePage != CodePage()) {
          if (!Decode(s, ev.codePage, &wide))
            return Fail(ev, "text is not valid in code page " + std::to_string(ev.codePage));
          s = FromWide(wide, CP_ACP);
        }
        // "^C" means Ctrl+C, while a lone "^" has length 1 and is the key itself.
        if (s.size() == 2 && s[0] == '^') {
          key = toupper(static_cast<unsigned char>(s[1]));
          control = true;
        } else if (s.size() == 1) {
          key = static_cast<unsigned char>(s[0]);
        } else {
          return Fail(ev, "accelerator key must be one character or ^X: " + Describe(ev));
        }
      } else if (!Int(&key)) {
        return false;
      }
      int cmd;
      if (!Expect(",") || !Int(&cmd)) return false;
      BYTE virt = 0;
      bool ascii = false;
      // Options follow commas; a known option word may also follow without one.
      for (;;) {
        bool comma = Accept(",");
        const Token& o = Peek();
        BYTE bit = IsWord(o, "VIRTKEY") ? kFVirtKey : IsWord(o, "NOINVERT") ? kFNoInvert
                 : IsWord(o, "SHIFT") ? kFShift : IsWord(o, "CONTROL") ? kFControl
                 : IsWord(o, "ALT") ? kFAlt : 0;
        // ASCII has no flag bit, so it is remembered separately to detect a clash with VIRTKEY.
        if (bit || IsWord(o, "ASCII")) {
          Next();
          virt |= bit;
          ascii = ascii || !bit;
        } else if (comma) {
          // A comma promises another option, so something else after it is an error; without a
          // comma the entry simply ends.
          return Fail(o, "unknown accelerator option " + Describe(o));
        } else {
          break;
        }
      }
      if (ascii && (virt & kFVirtKey)) return Fail(ev, "accelerator is both ASCII and VIRTKEY");
      // Numeric keys are stored as written; quoted ones are adjusted here, once the options are
      // known.
      if (ev.kind == Token::String) {
        if (virt & kFVirtKey) {
          // Virtual key codes of letters equal their upper case characters, so "a" with VIRTKEY
          // becomes 0x41. A ^ turns into the Control flag.
          key = toupper(key);
          if (control) virt |= kFControl;
        } else if (control) {
          // For "^C" this is 0x43 & 0x1F = 0x03.
          key &= 0x1F;  // the control character
        }
      }
      table.entries.push_back({virt, static_cast<WORD>(key), static_cast<WORD>(cmd)});
    }
    Next();
    out_->accelerators.push_back(std::move(table));
    return true;
  }

  // TOOLBAR width, height BEGIN BUTTON id | SEPARATOR ... END
  bool Toolbar(const ResourceId& id, const Token& where) {
    // No LANGUAGE statement is read for a toolbar, so language_ is already final and the test can
    // come first.
    if (!CheckNew(out_->toolbars, id, where, "TOOLBAR")) return false;
    ToolbarResource bar;
    bar.name = id;
    bar.language = language_;
    if (!Int(&bar.buttonWidth) || !Expect(",") || !Int(&bar.buttonHeight)) return false;
    const Token start = Peek();
    if (!ExpectOpen()) return false;
    while (!IsClose(Peek())) {
      const Token& tok = Peek();
      if (tok.kind == Token::End) return Fail(start, "toolbar without END");
      if (IsWord(tok, "SEPARATOR")) {
        Next();
        // Command 0 stands for a separator in the item list.
        bar.items.push_back(0);
      } else if (IsWord(tok, "BUTTON")) {
        Next();
        int cmd;
        if (!Int(&cmd)) return false;
        bar.items.push_back(static_cast<UINT>(cmd));
      } else {
        return Fail(tok, "expected BUTTON or SEPARATOR but found " + Describe(tok));
      }
    }
    Next();
    out_->toolbars.push_back(std::move(bar));
    return true;
  }

  bool Image(const ResourceId& id, ImageKind kind, const Token& where) {
    // The kind is part of the key, so an icon and a bitmap may share a name; CheckNew does not
    // compare kinds.
    for (const ImageResource& i : out_->images)
      if (i.kind == kind && i.name == id && i.language == language_)
        return Fail(where, "duplicate image " + id.ToString());
    const Token file = Peek();
    if (file.kind != Token::String) return Fail(file, "expected a file name but found " + Describe(file));
    Next();
    std::string rel;
    // Turns backslashes into slashes and a doubled one into a single slash, so res\a.ico and
    // res\\a.ico both become res/a.ico.
    for (size_t i = 0; i < file.raw.size(); ++i) {
      char c = file.raw[i];
      if (c == '\\') {
        if (i + 1 < file.raw.size() && file.raw[i + 1] == '\\') ++i;
        c = '/';
      }
      rel += c;
    }
    // The path is relative to the file that holds the statement, which for an included script need
    // not be the main one. Without a slash in its name, that folder is the current one.
    const std::string& script = t_.files[file.file];
    size_t slash = script.rfind('/');
    std::string folder = slash == std::string::npos ? "." : script.substr(0, slash);
    std::string host;
    if (!win32::ResolveHostNoCase(folder, rel, &host)) return Fail(file, "cannot find file '" + file.raw + "'");
    out_->images.push_back({id, language_, kind, host});
    return true;
  }

  // Control id, message, length (two words), then the bytes; a 0 ends it.
  bool DlgInitBlock(const ResourceId& id, const Token& where) {
    const Token start = Peek();
    if (!SkipOptionalStatements() || !ExpectOpen()) return false;
    std::string bytes;
    while (!IsClose(Peek())) {
      if (Peek().kind == Token::End) return Fail(start, "DLGINIT without END");
      if (Peek().kind == Token::String) {
        // Strings are added as bytes without decoding, because the lengths in the data count
        // bytes.
        bytes += Next().text;
      } else {
        long w;
        if (!Expr(&w)) return false;
        // Numbers become two bytes, low byte first: 0x6552, 0x0064 gives 52 65 64 00, the text
        // "Red" and its ending zero.
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>((w >> 8) & 0xFF);
      }
      Accept(",");
    }
    Next();
    DlgInit init;
    init.dialog = id;
    init.language = language_;
    init.where = where;
    // Reads two bytes back, low byte first. The caller must have checked that both exist.
    auto word = [&](size_t at) {
      return static_cast<int>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    size_t p = 0;
    for (;;) {
      // The control id is tested before the rest of the header, because the closing 0 consists of
      // two bytes alone.
      if (p + 2 > bytes.size()) return Fail(where, "DLGINIT data ends without 0");
      int ctrl = word(p);
      if (ctrl == 0) break;
      if (p + 8 > bytes.size()) return Fail(where, "DLGINIT entry is cut short");
      int msg = word(p + 2);
      // The length is split into a low and a high word: 4, 0 means 4 bytes, and 0, 1 means 65536.
      size_t len = static_cast<size_t>(word(p + 4)) | (static_cast<size_t>(word(p + 6)) << 16);
      p += 8;
      if (p + len > bytes.size()) return Fail(where, "DLGINIT entry is longer than its data");
      if (msg == kCbAddString) {
        std::string s = bytes.substr(p, len);
        // Cuts the text at its first zero byte; the bound keeps the search inside the entry.
        s.resize(strnlen(s.c_str(), s.size()));
        std::wstring wide;
        // Text that is not valid in the ANSI page becomes an empty string, so the entry stays in
        // the list and those after it keep their positions.
        if (!IsAscii(s)) s = Decode(s, 0, &wide) ? FromWide(wide, CP_UTF8) : std::string();  // data in the ANSI page
        // Sign extension turns 65535 into -1, so the id equals that of a control written as -1.
        init.strings.emplace_back(static_cast<int>(static_cast<short>(ctrl)), s);
      }
      // Moves on by the stated length whatever the message was, which brings p to the next control
      // id.
      p += len;
    }
    dlgInits_.push_back(std::move(init));
    return true;
  }

  // Each dialog takes the DLGINIT of its name in its own language, as a
  // lookup in that language would find it.
  bool ResolveDlgInit() {
    // Names are checked first, across all languages: a block whose dialog exists in another
    // language passes here, even if no dialog picks it below.
    for (const DlgInit& init : dlgInits_) {
      bool named = false;
      for (const DialogResource& x : out_->dialogs) named = named || x.name == init.dialog;
      if (!named) return Fail(init.where, "DLGINIT for unknown dialog " + init.dialog.ToString());
    }
    for (DialogResource& d : out_->dialogs) {
      // The two lists run in parallel, so the index picked from the languages also finds the
      // block. The pointers hold because dlgInits_ no longer grows.
      std::vector<const DlgInit*> mine;
      std::vector<LANGID> languages;
      for (const DlgInit& init : dlgInits_)
        if (init.dialog == d.name) {
          mine.push_back(&init);
          languages.push_back(init.language);
        }
      int pick = PickResourceLanguage(d.language, languages);
      // No block suits this language, and the dialog keeps its items without strings.
      if (pick < 0) continue;
      const DlgInit& init = *mine[static_cast<size_t>(pick)];
      for (const auto& [ctrl, text] : init.strings) {
        DialogItem* item = nullptr;
        // The search does not stop at a match, so of several controls with the same id the last
        // one gets the strings.
        for (DialogItem& i : d.items)
          if (i.id == ctrl) item = &i;
        if (!item)
          return Fail(init.where, "DLGINIT names control " + std::to_string(ctrl) + " that dialog " +
                                      init.dialog.ToString() + " does not have");
        item->initStrings.push_back(text);
      }
    }
    return true;
  }

  bool StringTable() {
    const Token start = Peek();
    SkipMemoryOptions();
    if (!SkipOptionalStatements() || !ExpectOpen()) return false;
    while (!IsClose(Peek())) {
      if (Peek().kind == Token::End) return Fail(start, "STRINGTABLE without END");
      const Token at = Peek();
      long id;
      if (!Expr(&id)) return false;
      // The comma between id and text is optional.
      Accept(",");
      std::string text;
      if (!ExpectString(&text, "a string")) return false;
      if (id < 0 || id > 0xFFFF) return Fail(at, "string id out of range");
      // An id holds one text per language: 5 in 0x0409 and 5 in 0x0407 are two entries, while a
      // second one in the same language is an error. The lookup creates the list on first use.
      std::vector<LocalizedString>& texts = out_->strings[static_cast<UINT>(id)];
      for (const LocalizedString& t : texts)
        if (t.language == language_) return Fail(at, "duplicate string id " + std::to_string(id));
      texts.push_back({language_, std::move(text)});
    }
    Next();
    return true;
  }

  const Tokens& t_;
  ResourceSet* out_;
  std::string* error_;
  // Index of the next token; it stops at the last one.
  size_t pos_ = 0;
  // Number of prefix operators and parentheses currently open in Primary.
  int exprDepth_ = 0;
  // Blocks in script order, waiting for ResolveDlgInit.
  std::vector<DlgInit> dlgInits_;
  LANGID scriptLanguage_ = 0x0409;  // set by the last top-level LANGUAGE
  LANGID language_ = 0x0409;        // of the resource being read
};

}  // namespace

}  // namespace win32::res

namespace win32 {

bool ParseResourceText(const std::string& text, const std::string& hostPath, ResourceSet* out,
                       std::string* error) {
  res::Tokens tokens;
  // Filled locally and moved to the caller at the end, so *out is untouched when a step fails.
  ResourceSet set;
  set.hostPath = hostPath;
  if (!res::Preprocess(text, hostPath, &tokens, error)) return false;
  res::Parser parser(tokens, &set, error);
  if (!parser.Script()) return false;
  // Tries each macro body as an expression and keeps those that are numbers: (100 + 1) is stored
  // as 101, while a quoted string fails and is left out. Such a failure is no error of the script,
  // so its message goes to a string that is thrown away.
  for (const auto& [name, body] : tokens.defines) {
    res::Tokens one;
    one.files = tokens.files;
    one.list = body;
    // Closes the list, so that WholeExpr can tell whether the expression used up the body.
    one.list.push_back(res::Token{});
    long v;
    std::string ignored;
    if (!body.empty() && res::Parser(one, &set, &ignored).WholeExpr(&v)) set.defines[name] = v;
  }
  *out = std::move(set);
  return true;
}

bool ParseResourceScript(const std::string& hostPath, ResourceSet* out, std::string* error) {
  // Binary mode passes the bytes on unchanged, without translating line ends; the text may be in
  // various code pages.
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    if (error) *error = hostPath + ": cannot open";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return ParseResourceText(s.str(), hostPath, out, error);
}

}  // namespace win32
