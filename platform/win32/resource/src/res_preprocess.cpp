// The preprocessor of resource scripts: comments, #include, object-like
// #define/#undef, #if/#ifdef/#ifndef/#elif/#else/#endif, then tokens with the
// macros expanded.
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "res_internal.h"
#include "win32/codepage.h"

namespace win32::res {

// Builds the "file:line: " prefix of a message, such as "bad.rc:3: ". An index past the end of
// t.files gives "?" in place of the path. The conditional yields a temporary, and binding it to
// the const reference keeps it alive until the return.
std::string Where(const Tokens& t, const Token& tok) {
  const std::string& f = tok.file < static_cast<int>(t.files.size()) ? t.files[tok.file] : std::string("?");
  return f + ":" + std::to_string(tok.line) + ": ";
}

namespace {

// Headers of the platform SDK that scripts include for the names that
// BuiltinValue knows.
const char* const kSystemHeaders[] = {"windows.h", "winres.h",  "afxres.h", "winresrc.h",
                                      "commctrl.h", "winuser.h", "richedit.h", "dlgs.h"};

// Binary mode leaves the \r of CRLF lines in the text; File takes it off later. False means the
// file could not be opened, and *out is then untouched. An empty file is a success with empty
// text.
bool ReadText(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

// The base of relative includes: "rc/main.rc" gives "rc" and "main.rc" gives ".". For "/main.rc"
// the result is empty, which still works because Include adds the slash itself.
std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Blanks out comments, keeping line breaks and string literals.
std::string StripComments(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    char c = in[i];
    // A literal is copied whole, so the slashes in "a//b" do not start a comment. It ends at its
    // closing quote or at the line break, so a missing quote affects one line and Lex can report
    // it there.
    if (c == '"') {
      size_t j = i + 1;
      while (j < in.size() && in[j] != '\n') {
        if (in[j] == '\\' && j + 1 < in.size() && in[j + 1] != '\n') {
          j += 2;
          continue;
        }
        if (in[j] == '"') {
          if (j + 1 < in.size() && in[j + 1] == '"') {  // "" inside a string
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      out.append(in, i, j - i);
      i = j;
    } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') {
      while (i < in.size() && in[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
      i += 2;
      while (i < in.size() && !(in[i] == '*' && i + 1 < in.size() && in[i + 1] == '/')) {
        if (in[i] == '\n') out += '\n';
        ++i;
      }
      i += 2;
      out += ' ';
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// File walks the lines of one script and re-enters itself through Include; Directive changes the
// macros or the condition stack, and other lines pass through Lex and Emit into out_->list. Macros
// and the code page are members and carry over between files, while each call of File has its own
// condition stack. Finish comes once, after File has succeeded.
class Preprocessor {
 public:
  Preprocessor(Tokens* out, std::string* error) : out_(out), error_(error) {}

  bool File(const std::string& text, const std::string& path, int depth) {
    // Ends the recursion of a file that includes itself. The script has depth 0, so sixteen levels
    // of includes are read below it and the next one is refused.
    if (depth > 16) return Fail(path, 0, "#include nested too deeply");
    // Taken before push_back, so it is the position of the new path. Tokens carry this index, not
    // the path.
    int file = static_cast<int>(out_->files.size());
    out_->files.push_back(path);
    std::string clean = StripComments(text);
    std::vector<Cond> conds;
    std::istringstream lines(clean);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
      int first = ++lineNo;
      while (!line.empty() && line.back() == '\r') line.pop_back();
      while (!line.empty() && line.back() == '\\') {  // continued line
        line.pop_back();
        std::string next;
        if (!std::getline(lines, next)) break;
        ++lineNo;
        while (!next.empty() && next.back() == '\r') next.pop_back();
        line += next;
      }
      size_t p = line.find_first_not_of(" \t");
      bool active = conds.empty() || conds.back().active;
      if (p != std::string::npos && line[p] == '#') {
        // Directives are examined in skipped text too, because a nested #if and its #endif must
        // still be paired there.
        if (!Directive(line.substr(p + 1), path, file, first, depth, &conds)) return false;
      } else if (active) {
        std::vector<Token> toks;
        if (!Lex(line, file, first, &toks)) return false;
        for (const Token& t : toks) Emit(t, 0);
      }
    }
    // The stack belongs to this call, so a block must close in the file that opened it.
    if (!conds.empty()) return Fail(path, lineNo, "missing #endif");
    return true;
  }

  void Finish() {
    Token end;
    end.kind = Token::End;
    end.file = 0;
    end.line = out_->list.empty() ? 1 : out_->list.back().line;
    if (!out_->list.empty()) end.file = out_->list.back().file;
    out_->list.push_back(end);
    // Bodies are expanded only here, with the macros as they stand at the end: after "#define A B"
    // and a later "#define B 5", A is handed over as 5. Names removed by #undef are passed over.
    for (const auto& name : order_) {
      auto it = macros_.find(name);
      if (it == macros_.end()) continue;
      std::vector<Token> expanded;
      for (const Token& t : it->second) Expand(t, 0, &expanded);
      out_->defines.emplace_back(name, std::move(expanded));
    }
  }

 private:
  // One open #if. A block is active only if its parent is, which keeps everything nested in
  // skipped text skipped. Once taken is set, no later #elif or #else of the block becomes active.
  struct Cond {
    bool active;  // lines here are read
    bool taken;   // a branch of this #if was taken
    bool parent;  // the enclosing block is active
  };

  // Returns false so that a caller can report and leave in one statement. With a null error_ only
  // the result tells of the failure.
  bool Fail(const std::string& path, int line, const std::string& msg) {
    if (error_) *error_ = path + ":" + std::to_string(line) + ": " + msg;
    return false;
  }

  bool Directive(const std::string& body, const std::string& path, int file, int line, int depth,
                 std::vector<Cond>* conds) {
    size_t p = body.find_first_not_of(" \t");
    if (p == std::string::npos) return true;
    size_t e = p;
    while (e < body.size() && (isalnum(static_cast<unsigned char>(body[e])) || body[e] == '_')) ++e;
    std::string name = body.substr(p, e - p);
    std::string rest = body.substr(e);
    bool active = conds->empty() || conds->back().active;

    if (name == "if" || name == "ifdef" || name == "ifndef") {
      bool value = false;
      if (active) {
        if (name == "if") {
          if (!EvalIf(rest, path, file, line, &value)) return false;
        } else {
          std::string id = Word(rest);
          if (id.empty()) return Fail(path, line, "#" + name + " without a name");
          // One comparison serves both directives: for #ifndef the right side is false, so the
          // value is true just when no macro has the name.
          value = (macros_.count(id) != 0) == (name == "ifdef");
        }
      }
      // In skipped text nothing was evaluated and value is false; the entry is pushed all the
      // same, so that the matching #endif has something to pop.
      conds->push_back({active && value, value, active});
      return true;
    }
    if (name == "elif" || name == "else" || name == "endif") {
      if (conds->empty()) return Fail(path, line, "#" + name + " without #if");
      Cond& c = conds->back();
      if (name == "endif") {
        conds->pop_back();
      } else if (name == "else") {
        c.active = c.parent && !c.taken;
        c.taken = true;
      } else {
        bool value = false;
        // The expression is evaluated only while it can still decide something. After a taken
        // branch, or under a skipped parent, a malformed #elif passes unnoticed.
        if (c.parent && !c.taken && !EvalIf(rest, path, file, line, &value)) return false;
        c.active = c.parent && !c.taken && value;
        c.taken = c.taken || c.active;
      }
      return true;
    }
    // From here on directives act in active text only, so #error or an unknown name in a skipped
    // block has no effect.
    if (!active) return true;
    if (name == "define") return Define(rest, path, file, line);
    if (name == "undef") {
      macros_.erase(Word(rest));
      return true;
    }
    if (name == "include") return Include(rest, path, line, depth);
    if (name == "error") return Fail(path, line, "#error" + rest);
    if (name == "pragma") return Pragma(rest, path, line);
    if (name == "line") return true;
    return Fail(path, line, "unknown directive #" + name);
  }

  // code_page(N) or code_page(DEFAULT) sets the code page of the strings
  // that follow; other pragmas are ignored.
  bool Pragma(const std::string& rest, const std::string& path, int line) {
    if (Word(rest) != "code_page") return true;
    size_t open = rest.find('('), close = rest.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
      return Fail(path, line, "bad #pragma code_page");
    std::string arg = rest.substr(open + 1, close - open - 1);
    arg.erase(0, arg.find_first_not_of(" \t"));
    // For an argument of blanks alone the search gives npos; npos + 1 is 0, so the string ends up
    // empty and is refused below.
    arg.erase(arg.find_last_not_of(" \t") + 1);
    if (arg == "DEFAULT") {
      codePage_ = 0;
      return true;
    }
    char* end = nullptr;
    unsigned long page = strtoul(arg.c_str(), &end, 10);
    // The digits must fill the argument and fit 16 bits, then converting one letter shows whether
    // the page exists: 4242 passes the first two tests and fails the last.
    const bool known = !arg.empty() && !*end && page > 0 && page <= 0xFFFF &&
                       MultiByteToWideChar(static_cast<UINT>(page), 0, "a", 1, nullptr, 0) > 0;
    if (!known) return Fail(path, line, "unknown code page '" + arg + "'");
    codePage_ = static_cast<UINT>(page);
    return true;
  }

  static std::string Word(const std::string& s) {
    size_t p = s.find_first_not_of(" \t");
    if (p == std::string::npos) return "";
    size_t e = p;
    while (e < s.size() && (isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) ++e;
    return s.substr(p, e - p);
  }

  bool Define(const std::string& rest, const std::string& path, int file, int line) {
    std::string id = Word(rest);
    if (id.empty() || isdigit(static_cast<unsigned char>(id[0])))
      return Fail(path, line, "#define without a name");
    size_t after = rest.find(id) + id.size();
    // Only a parenthesis directly after the name counts: "#define A (1)" is object-like with the
    // body (1).
    if (after < rest.size() && rest[after] == '(') return true;  // function-like: scripts do not use them
    std::vector<Token> body;
    // The body is stored unexpanded, so names in it are resolved at each use. Its strings,
    // however, keep the code page in force at the definition.
    if (!Lex(rest.substr(after), file, line, &body)) return false;
    if (!macros_.count(id)) order_.push_back(id);
    macros_[id] = std::move(body);
    return true;
  }

  bool Include(const std::string& rest, const std::string& path, int line, int depth) {
    size_t p = rest.find_first_not_of(" \t");
    if (p == std::string::npos) return Fail(path, line, "#include without a file");
    char close = rest[p] == '<' ? '>' : rest[p] == '"' ? '"' : 0;
    size_t e = close ? rest.find(close, p + 1) : std::string::npos;
    if (!close || e == std::string::npos) return Fail(path, line, "bad #include");
    std::string name = rest.substr(p + 1, e - p - 1);
    for (char& c : name)
      if (c == '\\') c = '/';
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // The lower-case copy serves this comparison alone; the file below is opened with the case the
    // script wrote. A listed header is skipped before the disk is looked at.
    for (const char* h : kSystemHeaders)
      if (lower == h) return true;
    // Relative names start from the folder of the including file, not the working directory:
    // res\a.h in /p/main.rc opens /p/res/a.h.
    std::string full = name[0] == '/' ? name : Folder(path) + "/" + name;
    std::string text;
    if (!ReadText(full, &text)) {
      if (close == '>') return true;  // another system header
      return Fail(path, line, "cannot open include file '" + name + "'");
    }
    return File(text, full, depth + 1);
  }

  // #if expression: defined(X), numbers, macros (undefined names are 0),
  // ! ~ - + * / % << >> < > <= >= == != & ^ | && ||.
  bool EvalIf(const std::string& expr, const std::string& path, int file, int line, bool* value) {
    std::vector<Token> raw, toks;
    if (!Lex(expr, file, line, &raw)) return false;
    for (size_t i = 0; i < raw.size(); ++i) {
      // Handled before Expand, which would otherwise replace the name being asked about by its
      // body. Only macros_ counts here: a name that just BuiltinValue knows is not defined.
      if (raw[i].kind == Token::Ident && raw[i].text == "defined") {
        size_t j = i + 1;
        bool paren = j < raw.size() && raw[j].Is(Token::Punct, "(");
        if (paren) ++j;
        if (j >= raw.size() || raw[j].kind != Token::Ident) return Fail(path, line, "bad defined()");
        Token n = raw[j];
        n.kind = Token::Number;
        n.num = macros_.count(raw[j].text) ? 1 : 0;
        toks.push_back(n);
        i = j;
        if (paren) {
          if (i + 1 >= raw.size() || !raw[i + 1].Is(Token::Punct, ")")) return Fail(path, line, "bad defined()");
          ++i;
        }
        continue;
      }
      std::vector<Token> expanded;
      Expand(raw[i], 0, &expanded);
      for (Token& t : expanded) {
        if (t.kind == Token::Ident) {  // an undefined name
          long v = 0;
          if (!BuiltinValue(t.text, &v)) v = 0;
          t.kind = Token::Number;
          t.num = v;
        }
        toks.push_back(t);
      }
    }
    size_t pos = 0;
    long v = 0;
    std::string err;
    // Tokens left over are an error too: "1 2" parses the 1 and stops with pos at 1 of 2. An empty
    // expression fails in IfUnary, which leaves err empty, so the general message is used.
    if (!IfExpr(toks, &pos, 0, 0, &v, &err) || pos != toks.size())
      return Fail(path, line, err.empty() ? "bad #if expression" : err);
    *value = v != 0;
    return true;
  }

  // A higher number binds tighter. Any other token gives -1, which ends the operand list; that is
  // how a closing parenthesis stops the inner IfExpr.
  static int Precedence(const std::string& op) {
    static const std::unordered_map<std::string, int> p = {
        {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6}, {"<", 7}, {">", 7},
        {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},  {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
    auto it = p.find(op);
    return it == p.end() ? -1 : it->second;
  }

  static bool IfUnary(const std::vector<Token>& t, size_t* pos, int depth, long* v, std::string* err) {
    if (*pos >= t.size()) return false;
    const Token& k = t[*pos];
    if (k.kind == Token::Number) {
      *v = k.num;
      ++*pos;
      return true;
    }
    const bool paren = k.Is(Token::Punct, "(");
    if (!paren && !(k.kind == Token::Punct && (k.text == "!" || k.text == "~" || k.text == "-" || k.text == "+")))
      return false;
    // Each level costs stack; a hostile script must not exhaust it.
    if (depth >= kMaxExprDepth) return *err = "#if expression nested too deeply", false;
    ++*pos;
    if (paren) {
      if (!IfExpr(t, pos, 0, depth + 1, v, err)) return false;
      if (*pos >= t.size() || !t[*pos].Is(Token::Punct, ")")) return false;
      ++*pos;
      return true;
    }
    if (!IfUnary(t, pos, depth + 1, v, err)) return false;
    if (k.text == "-") return Negate(*v, v, err);
    *v = k.text == "!" ? !*v : k.text == "~" ? ~*v : *v;
    return true;
  }

  static bool IfExpr(const std::vector<Token>& t, size_t* pos, int minPrec, int depth, long* v, std::string* err) {
    if (!IfUnary(t, pos, depth, v, err)) return false;
    while (*pos < t.size() && t[*pos].kind == Token::Punct) {
      const std::string op = t[*pos].text;
      int prec = Precedence(op);
      if (prec < 0 || prec < minPrec) break;
      ++*pos;
      long r = 0;
      // prec + 1 groups equal operators to the left: in 8 - 3 - 2 the right side asks for at least
      // 10, takes 3 and stops at the second minus, giving 5 and then 3. depth stays the same
      // because the rising precedence already limits this recursion.
      if (!IfExpr(t, pos, prec + 1, depth, &r, err)) return false;
      long l = *v;
      if (op == "||" || op == "&&") {
        *v = op == "||" ? (l || r) : (l && r);
      } else if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        *v = op == "==" ? (l == r) : op == "!=" ? (l != r) : op == "<" ? (l < r)
           : op == ">" ? (l > r) : op == "<=" ? (l <= r) : (l >= r);
      } else if (!Arith(op, l, r, v, err)) {
        *err = "#if: " + *err;
        return false;
      }
    }
    return true;
  }

  // A name being expanded is left alone inside its own body, so with A defined as B and B as A,
  // the token A comes out as A again. Past 32 levels names are passed on unexpanded.
  void Expand(const Token& t, int depth, std::vector<Token>* out) {
    if (t.kind == Token::Ident && depth < 32 && !expanding_.count(t.text)) {
      auto it = macros_.find(t.text);
      if (it != macros_.end()) {
        expanding_.insert(t.text);
        for (Token b : it->second) {
          b.file = t.file;  // errors point at the use
          b.line = t.line;
          Expand(b, depth + 1, out);
        }
        expanding_.erase(t.text);
        return;
      }
    }
    out->push_back(t);
  }

  void Emit(const Token& t, int depth) {
    std::vector<Token> v;
    Expand(t, depth, &v);
    for (Token& x : v) out_->list.push_back(std::move(x));
  }

  // Tokens of one line.
  bool Lex(const std::string& s, int file, int line, std::vector<Token>* out) {
    const std::string& path = out_->files[file];
    for (size_t i = 0; i < s.size();) {
      char c = s[i];
      if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r') {
        ++i;
        continue;
      }
      Token t;
      t.file = file;
      t.line = line;
      // Steps over the L and lets c stand for the quote, so that i is on the quote when the string
      // branch starts.
      if (c == 'L' && i + 1 < s.size() && s[i + 1] == '"') ++i, c = '"';  // wide strings are read as 8-bit
      if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t e = i;
        while (e < s.size() && (isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) ++e;
        t.kind = Token::Ident;
        t.text = s.substr(i, e - i);
        i = e;
      } else if (isdigit(static_cast<unsigned char>(c))) {
        size_t e = i;
        while (e < s.size() && isalnum(static_cast<unsigned char>(s[e]))) ++e;
        std::string n = s.substr(i, e - i);
        while (!n.empty() && strchr("LlUu", n.back())) n.pop_back();
        char* end = nullptr;
        // Base 0 reads 0x1F as hex and 010 as octal 8. The suffix is gone by now, so 100UL gives
        // 100, while 12ab stops at the a and is refused. A sign is a token of its own.
        unsigned long v = strtoul(n.c_str(), &end, 0);
        if (n.empty() || *end) return Fail(path, line, "bad number '" + s.substr(i, e - i) + "'");
        t.kind = Token::Number;
        t.num = static_cast<long>(v);
        t.text = n;
        i = e;
      } else if (c == '"') {
        t.kind = Token::String;
        t.codePage = codePage_;
        size_t j = i + 1;
        for (;;) {
          if (j >= s.size()) return Fail(path, line, "unterminated string");
          char d = s[j];
          if (d == '"') {
            // A doubled quote puts one quote into both text and raw. For backslash escapes the two
            // differ: text gets the decoded character, raw the characters as written.
            if (j + 1 < s.size() && s[j + 1] == '"') {
              t.text += '"';
              t.raw += '"';
              j += 2;
              continue;
            }
            ++j;
            break;
          }
          if (d == '\\' && j + 1 < s.size()) {
            j = Escape(s, j, &t.text, &t.raw);
            continue;
          }
          t.text += d;
          t.raw += d;
          ++j;
        }
        i = j;
      } else {
        static const char* const kTwo[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
        t.kind = Token::Punct;
        t.text = std::string(1, c);
        for (const char* two : kTwo)
          if (s.compare(i, 2, two) == 0) t.text = two;
        if (!strchr(",|()+-*/&~^!=<>{}%;", c))
          return Fail(path, line, std::string("unexpected character '") + c + "'");
        i += t.text.size();
      }
      out->push_back(std::move(t));
    }
    return true;
  }

  // One escape at s[j] == '\\'; returns the index after it.
  static size_t Escape(const std::string& s, size_t j, std::string* text, std::string* raw) {
    // The caller has checked that a character follows the backslash. Whatever is consumed here
    // also goes to raw.
    char e = s[j + 1];
    *raw += '\\';
    *raw += e;
    j += 2;
    switch (e) {
      case 'n': *text += '\n'; return j;
      case 't': *text += '\t'; return j;
      case 'r': *text += '\r'; return j;
      case 'a': *text += '\a'; return j;
      case 'b': *text += '\b'; return j;
      case 'f': *text += '\f'; return j;
      case 'v': *text += '\v'; return j;
      case '\\': *text += '\\'; return j;
      case '"': *text += '"'; return j;
      case '\'': *text += '\''; return j;
      case 'x':
      case 'X': {
        // At most two digits are taken: \x414 is the letter A followed by a 4. Without any digit
        // the two characters stay as written.
        int v = 0, n = 0;
        while (n < 2 && j < s.size() && HexDigit(s[j]) >= 0) {
          v = v * 16 + HexDigit(s[j]);
          *raw += s[j++];
          ++n;
        }
        if (n == 0) {
          *text += '\\';
          *text += e;
        } else {
          *text += static_cast<char>(v);
        }
        return j;
      }
      default:
        // Up to three octal digits, the first already in e: \101 is 65, the letter A.
        if (e >= '0' && e <= '7') {
          int v = e - '0', n = 1;
          while (n < 3 && j < s.size() && s[j] >= '0' && s[j] <= '7') {
            v = v * 8 + (s[j] - '0');
            *raw += s[j++];
            ++n;
          }
          *text += static_cast<char>(v);
          return j;
        }
        *text += '\\';  // unknown escapes stay as written
        *text += e;
        return j;
    }
  }

  Tokens* out_;
  std::string* error_;
  // Unexpanded bodies by name.
  std::unordered_map<std::string, std::vector<Token>> macros_;
  std::vector<std::string> order_;
  // Names whose bodies are being expanded; empty again when the outermost Expand returns.
  std::set<std::string> expanding_;
  UINT codePage_ = 0;
};

}  // namespace

// hostPath names the script in messages and gives the folder for its includes; it is not opened
// here. After a failure *out holds the tokens read so far, without End and without defines.
bool Preprocess(const std::string& text, const std::string& hostPath, Tokens* out, std::string* error) {
  Preprocessor p(out, error);
  if (!p.File(text, hostPath, 0)) return false;
  p.Finish();
  return true;
}

}  // namespace win32::res
