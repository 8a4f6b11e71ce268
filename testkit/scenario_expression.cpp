/*
 * Converts expressions and variable references between infix text, a tree and postfix bytecode, in
 * both directions. Parsing builds the tree by operator precedence, and encoding writes operands
 * before their operator and closes the expression with an end byte. Decoding rebuilds the tree
 * with an explicit stack, and formatting adds parentheses where the tree's shape needs them. The
 * decoder hands out a tree only if the bytes are spelled the way the encoder would spell them; for
 * other spellings it still reports where the expression ends, so a caller can step over it.
 */
#include "testkit/scenario_expression.h"

#include <algorithm>
#include <cctype>

namespace vantor::testkit {
namespace {

constexpr uint8_t kEnd = 0x7F;
constexpr uint8_t kArrayLead = 0xC0;

struct Operator {
  std::string_view text;
  uint8_t byte;
  int precedence;  // higher binds tighter
};

// Longer spellings first so that "==" is not read as two tokens.
constexpr Operator kOperators[] = {
    {"==", 0x7B, 4}, {"!=", 0x7E, 4}, {"*", 0x77, 7}, {"/", 0x78, 7}, {"+", 0x79, 6}, {"-", 0x7A, 6},
    {"<", 0x7C, 5},  {">", 0x7D, 5},  {"&", 0x74, 3}, {"^", 0x76, 2}, {"|", 0x75, 1},
};

// The formatter uses the result without a null check. That holds because operators come either
// from this table or from decoded bytes 0x74 to 0x7E, and the table covers that whole range.
const Operator* operatorForByte(uint8_t byte) {
  for (const auto& op : kOperators) {
    if (op.byte == byte) return &op;
  }
  return nullptr;
}

std::unique_ptr<Expression> makeLeaf(Expression::Kind kind, uint32_t value) {
  auto node = std::make_unique<Expression>();
  node->kind = kind;
  node->value = value;
  return node;
}

std::unique_ptr<Expression> makeBinary(uint8_t op, std::unique_ptr<Expression> left, std::unique_ptr<Expression> right) {
  auto node = std::make_unique<Expression>();
  node->kind = Expression::Kind::Binary;
  node->op = op;
  // The depth is stored so that limit checks need no walk through the tree. It must be read before
  // the children are moved away.
  node->depth = 1 + std::max(left->depth, right->depth);
  node->left = std::move(left);
  node->right = std::move(right);
  return node;
}

std::unique_ptr<Expression> makeElement(uint32_t variable, std::unique_ptr<Expression> index) {
  auto node = makeLeaf(Expression::Kind::Element, variable);
  node->depth = 1 + index->depth;
  node->left = std::move(index);
  return node;
}

// A precedence-climbing parser over one piece of text. After a failure the position and nesting
// count are not restored, so a parser is good for one parse.
class InfixParser {
 public:
  InfixParser(std::string_view text, std::string& error) : text_(text), error_(error) {}

  bool parseWhole(std::unique_ptr<Expression>& out) {
    out = parseBinary(0);
    if (!out) return false;
    skipBlanks();
    // A tree may already be in `out` when leftover text makes this fail, so the return value has
    // to be checked.
    if (position_ < text_.size()) return fail("unexpected '" + std::string(text_.substr(position_)) + "'");
    return true;
  }

  bool parseReference(VariableReference& out) {
    skipBlanks();
    if (!parseVariable(out.number, out.index)) return false;
    skipBlanks();
    if (position_ < text_.size()) return fail("unexpected '" + std::string(text_.substr(position_)) + "' after the variable");
    return true;
  }

 private:
  bool fail(std::string message) {
    // The first message wins: it comes from the innermost point of failure, and callers further
    // out cannot replace it with a vaguer one.
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  void skipBlanks() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) ++position_;
  }

  bool atEnd() {
    skipBlanks();
    return position_ >= text_.size();
  }

  const Operator* peekOperator() {
    skipBlanks();
    for (const auto& op : kOperators) {
      if (text_.substr(position_, op.text.size()) == op.text) return &op;
    }
    return nullptr;
  }

  // Takes operators of at least the given precedence. For 1+2*3 the right side of '+' is parsed
  // with minimum 7, so it takes 2*3 whole.
  std::unique_ptr<Expression> parseBinary(int minimumPrecedence) {
    auto left = parsePrimary();
    while (left) {
      const Operator* op = peekOperator();
      if (!op || op->precedence < minimumPrecedence) break;
      position_ += op->text.size();
      // One level higher makes equal operators group to the left: in 1-2-3 the right side of the
      // first '-' stops at 2, and the loop then builds (1-2)-3.
      auto right = parseBinary(op->precedence + 1);
      if (!right) return nullptr;
      left = makeBinary(op->byte, std::move(left), std::move(right));
      // A flat chain such as 1+1+1 deepens the left side by one per operator without any nesting,
      // so the limit is tested at every join.
      if (left->depth > kExpressionDepthLimit) {
        fail("expression nested too deeply");
        return nullptr;
      }
    }
    return left;
  }

  bool parseNumber(uint32_t& value) {
    const size_t start = position_;
    int base = 10;
    if (text_.substr(position_, 2) == "0x" || text_.substr(position_, 2) == "0X") {
      base = 16;
      position_ += 2;
    }
    uint64_t result = 0;
    size_t digits = 0;
    while (position_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[position_]))) {
      const char c = text_[position_];
      const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
      // Hexadecimal letters pass the loop condition even in a decimal number. They stop it here,
      // and the check after the loop then rejects "12ab" as a whole.
      if (digit >= base) break;
      result = result * base + digit;
      // Tested at every digit, so the 64-bit product cannot overflow however long the number is.
      // The tighter limits for constants and variables are applied when encoding.
      if (result > 0xFFFFFFFFull) return fail("number too large: " + std::string(text_.substr(start, position_ - start + 1)));
      ++position_;
      ++digits;
    }
    // Catches "0x" with nothing behind it.
    if (digits == 0) return fail("bad number '" + std::string(text_.substr(start)) + "'");
    if (position_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[position_])) || text_[position_] == '_')) {
      return fail("bad number '" + std::string(text_.substr(start)) + "'");
    }
    value = static_cast<uint32_t>(result);
    return true;
  }

  // The result is an ordinary constant: 'A' becomes 65 and is printed as 65 when formatted. A
  // quote or backslash can be written with a backslash before it.
  bool parseCharacter(uint32_t& value) {
    // At the opening quote.
    ++position_;
    if (position_ >= text_.size()) return fail("unterminated character constant");
    char c = text_[position_++];
    if (c == '\\') {
      if (position_ >= text_.size()) return fail("unterminated character constant");
      c = text_[position_++];
      if (c != '\\' && c != '\'') return fail(std::string("unknown escape \\") + c + " in a character constant");
    }
    if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) {
      return fail("a character constant holds one printable ASCII character");
    }
    if (position_ >= text_.size() || text_[position_] != '\'') return fail("unterminated character constant");
    ++position_;
    value = static_cast<unsigned char>(c);
    return true;
  }

  // The number must follow the 'v' directly, while blanks may stand before '['. `index` stays null
  // for a plain variable, which is how callers tell the two forms apart.
  bool parseVariable(uint32_t& number, std::unique_ptr<Expression>& index) {
    if (position_ >= text_.size() || text_[position_] != 'v') return fail("expected a variable such as v12");
    ++position_;
    if (position_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[position_]))) {
      return fail("expected a variable number after 'v'");
    }
    if (!parseNumber(number)) return false;
    skipBlanks();
    if (position_ < text_.size() && text_[position_] == '[') {
      ++position_;
      if (++nesting_ > kExpressionDepthLimit) return fail("expression nested too deeply");
      index = parseBinary(0);
      --nesting_;
      if (!index) return false;
      skipBlanks();
      if (position_ >= text_.size() || text_[position_] != ']') return fail("missing ']'");
      ++position_;
    }
    return true;
  }

  std::unique_ptr<Expression> parsePrimary() {
    if (atEnd()) {
      fail("expression expected");
      return nullptr;
    }
    const char c = text_[position_];
    if (c == '(') {
      ++position_;
      // Parentheses leave no node behind, so the tree depth does not show them. This separate
      // count, shared with array brackets, bounds the recursion.
      if (++nesting_ > kExpressionDepthLimit) {
        fail("expression nested too deeply");
        return nullptr;
      }
      auto inner = parseBinary(0);
      --nesting_;
      if (!inner) return nullptr;
      skipBlanks();
      if (position_ >= text_.size() || text_[position_] != ')') {
        fail("missing ')'");
        return nullptr;
      }
      ++position_;
      return inner;
    }
    uint32_t value = 0;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!parseNumber(value)) return nullptr;
      return makeLeaf(Expression::Kind::Constant, value);
    }
    if (c == '\'') {
      if (!parseCharacter(value)) return nullptr;
      return makeLeaf(Expression::Kind::Constant, value);
    }
    if (c == 'v') {
      std::unique_ptr<Expression> index;
      if (!parseVariable(value, index)) return nullptr;
      if (index) {
        auto element = makeElement(value, std::move(index));
        // The index may be exactly at the limit, and the element adds one level.
        if (element->depth > kExpressionDepthLimit) {
          fail("expression nested too deeply");
          return nullptr;
        }
        return element;
      }
      return makeLeaf(Expression::Kind::Variable, value);
    }
    // There is no unary operator, so "-5" ends up here.
    fail("unexpected '" + std::string(text_.substr(position_)) + "' in an expression");
    return nullptr;
  }

  std::string_view text_;
  std::string& error_;
  size_t position_ = 0;
  int nesting_ = 0;
};

// Writes the postfix form without the closing end byte. On failure `out` may already hold part of
// the encoding, so the caller must discard it.
bool encodeTerms(const Expression& e, std::vector<uint8_t>& out, std::string& error) {
  switch (e.kind) {
    case Expression::Kind::Constant:
      if (e.value > kLargestConstant) {
        error = "constant " + std::to_string(e.value) + " is larger than 16383";
        return false;
      }
      // Values up to 51 fit the single bytes 0x40 to 0x73, just below the operators. Larger ones
      // take two bytes, high byte first: 300 gives 01 2C. The limit keeps the first byte below
      // 0x40.
      if (e.value <= 51) {
        out.push_back(static_cast<uint8_t>(0x40 + e.value));
      } else {
        out.push_back(static_cast<uint8_t>(e.value >> 8));
        out.push_back(static_cast<uint8_t>(e.value & 0xFF));
      }
      return true;
    case Expression::Kind::Variable:
      if (e.value > kLargestExpressionVariable) {
        error = "variable v" + std::to_string(e.value) + " is above 16383 (use the array form)";
        return false;
      }
      // The short form is required here, not just smaller: v5 in two bytes would be C0 05, which
      // reads as the start of an array element. From v64 on, the second byte after 0xC0 is at
      // least 0x40.
      if (e.value <= 63) {
        out.push_back(static_cast<uint8_t>(0x80 + e.value));
      } else {
        out.push_back(static_cast<uint8_t>(0xC0 + (e.value >> 8)));
        out.push_back(static_cast<uint8_t>(e.value & 0xFF));
      }
      return true;
    case Expression::Kind::Element:
      if (e.value > kLargestArrayVariable) {
        error = "array variable v" + std::to_string(e.value) + " is above 65535";
        return false;
      }
      out.insert(out.end(), {kArrayLead, 0x00, static_cast<uint8_t>(e.value >> 8), static_cast<uint8_t>(e.value & 0xFF)});
      // The index is a complete expression with its own end byte. v5[2] gives C0 00 00 05 42 7F,
      // and the surrounding expression adds another 7F.
      return encodeExpression(*e.left, out, error);
    case Expression::Kind::Binary:
      // Both operands come first, left before right: 1+2*3 gives 41 42 43 77 79.
      if (!encodeTerms(*e.left, out, error) || !encodeTerms(*e.right, out, error)) return false;
      out.push_back(e.op);
      return true;
  }
  return false;
}

std::string formatNode(const Expression& e);

std::string formatOperand(const Expression& child, int parentPrecedence, bool rightSide) {
  std::string text = formatNode(child);
  if (child.kind != Expression::Kind::Binary) return text;
  const int precedence = operatorForByte(child.op)->precedence;
  // Equal precedence needs parentheses on the right only, because the parser groups to the left.
  // (1-2)-3 prints as 1 - 2 - 3, while 1-(2-3) keeps its parentheses.
  const bool needsParentheses = rightSide ? precedence <= parentPrecedence : precedence < parentPrecedence;
  return needsParentheses ? "(" + text + ")" : text;
}

std::string formatNode(const Expression& e) {
  switch (e.kind) {
    case Expression::Kind::Constant:
      return std::to_string(e.value);
    case Expression::Kind::Variable:
      return "v" + std::to_string(e.value);
    case Expression::Kind::Element:
      return "v" + std::to_string(e.value) + "[" + formatNode(*e.left) + "]";
    case Expression::Kind::Binary: {
      const Operator* op = operatorForByte(e.op);
      return formatOperand(*e.left, op->precedence, false) + " " + std::string(op->text) + " " +
             formatOperand(*e.right, op->precedence, true);
    }
  }
  return {};
}

// One nesting level of the bytecode: the operand stack of an expression, and
// for a nested element index the variable it belongs to.
struct Frame {
  std::vector<std::unique_ptr<Expression>> stack;
  uint32_t elementVariable = 0;
};

}  // namespace

bool parseExpression(std::string_view text, std::unique_ptr<Expression>& out, std::string& error) {
  error.clear();
  InfixParser parser(text, error);
  return parser.parseWhole(out);
}

bool parseVariableReference(std::string_view text, VariableReference& out, std::string& error) {
  error.clear();
  out = {};
  InfixParser parser(text, error);
  if (!parser.parseReference(out)) return false;
  // No element node is built for a reference, so the level it would add is counted here.
  if (out.index && out.index->depth + 1 > kExpressionDepthLimit) {
    error = "expression nested too deeply";
    return false;
  }
  return true;
}

bool encodeExpression(const Expression& expression, std::vector<uint8_t>& out, std::string& error) {
  if (!encodeTerms(expression, out, error)) return false;
  out.push_back(kEnd);
  return true;
}

// `resolved` tells whether the operand may be an array element. A plain reference gets no end
// byte; in the array form the index brings its own.
bool encodeVariableReference(const VariableReference& reference, bool resolved, std::vector<uint8_t>& out,
                             std::string& error) {
  const uint32_t n = reference.number;
  if (reference.index) {
    if (!resolved) {
      error = "this operand names the variable itself: the array form is not allowed";
      return false;
    }
    if (n > kLargestArrayVariable) {
      error = "array variable v" + std::to_string(n) + " is above 65535";
      return false;
    }
    out.insert(out.end(), {kArrayLead, 0x00, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)});
    return encodeExpression(*reference.index, out, error);
  }
  // A two-byte reference has two bits for the high part, against six in an expression, so the
  // range is smaller: v1023 gives C3 FF.
  if (n > kLargestReferenceVariable) {
    error = "variable v" + std::to_string(n) + " is above 1023 (use the array form)";
    return false;
  }
  if (n <= 63) {
    out.push_back(static_cast<uint8_t>(0x80 + n));
  } else {
    out.push_back(static_cast<uint8_t>(0xC0 | (n >> 8)));
    out.push_back(static_cast<uint8_t>(n & 0xFF));
  }
  return true;
}

std::string formatExpression(const Expression& expression) { return formatNode(expression); }

std::string formatVariableReference(const VariableReference& reference) {
  std::string text = "v" + std::to_string(reference.number);
  if (reference.index) text += "[" + formatNode(*reference.index) + "]";
  return text;
}

// Keeps scanning after the bytes turn out not to be canonical, because the end is needed even
// without a tree. Nested indexes use a vector of frames instead of recursion, so deep nesting in a
// page cannot exhaust the call stack.
DecodedExpression decodeExpression(std::span<const uint8_t> bytes, size_t position) {
  DecodedExpression result;
  std::vector<Frame> frames(1);
  bool canonical = true;
  // Once canonical is false nodes are dropped, and the stacks no longer match the bytes. Code that
  // reads a stack must therefore test the flag first.
  auto push = [&](std::unique_ptr<Expression> node) {
    if (!canonical) return;
    if (node->depth > kExpressionDepthLimit) {
      canonical = false;
      return;
    }
    frames.back().stack.push_back(std::move(node));
  };
  size_t p = position;
  while (true) {
    // Running out of bytes leaves withinPage unset, which callers take as an expression that does
    // not fit in the page.
    if (p >= bytes.size()) {
      result.end = bytes.size();
      return result;
    }
    const uint8_t b = bytes[p];
    if (b == kEnd) {
      ++p;
      Frame frame = std::move(frames.back());
      frames.pop_back();
      // A finished expression must leave exactly one value. None or several means operators are
      // missing, and the test must come before the value is taken from the stack.
      if (frame.stack.size() != 1) canonical = false;
      std::unique_ptr<Expression> value = canonical ? std::move(frame.stack.back()) : nullptr;
      if (frames.empty()) {
        result.end = p;
        result.withinPage = true;
        if (canonical) result.value = std::move(value);
        return result;
      }
      // The end byte closed an index, so the element becomes an operand of the enclosing
      // expression. The frame is removed even when no tree is being built, so that end bytes keep
      // matching their openings.
      if (canonical) push(makeElement(frame.elementVariable, std::move(value)));
      continue;
    }
    if (b < 0x40) {
      if (p + 1 >= bytes.size()) {
        result.end = bytes.size();
        return result;
      }
      const uint32_t value = (static_cast<uint32_t>(b) << 8) | bytes[p + 1];
      // The encoder writes these values in one byte. 00 05 means 5, but formatting and encoding
      // again would give 45.
      if (value <= 51) canonical = false;
      push(makeLeaf(Expression::Kind::Constant, value));
      p += 2;
    } else if (b < 0x74) {
      push(makeLeaf(Expression::Kind::Constant, b - 0x40u));
      ++p;
    } else if (b < kEnd) {
      ++p;
      if (!canonical) continue;
      auto& stack = frames.back().stack;
      if (stack.size() < 2) {
        canonical = false;
        continue;
      }
      // The right operand was pushed last, so it comes off first; swapping the two would turn 5-3
      // into 3-5.
      auto right = std::move(stack.back());
      stack.pop_back();
      auto left = std::move(stack.back());
      stack.pop_back();
      push(makeBinary(b, std::move(left), std::move(right)));
    } else if (b < 0xC0) {
      push(makeLeaf(Expression::Kind::Variable, b - 0x80u));
      ++p;
    } else {
      if (p + 1 >= bytes.size()) {
        result.end = bytes.size();
        return result;
      }
      const uint8_t c = bytes[p + 1];
      // A second byte below 0x40 marks an array element; from 0x40 up the pair is an ordinary
      // variable, so C0 40 is v64.
      if (b == kArrayLead && c < 0x40) {
        if (p + 3 >= bytes.size()) {
          result.end = bytes.size();
          return result;
        }
        if (c != 0) canonical = false;
        Frame frame;
        frame.elementVariable = (static_cast<uint32_t>(bytes[p + 2]) << 8) | bytes[p + 3];
        frames.push_back(std::move(frame));
        // Only the tree is given up. The frame stays, since its end byte still has to be matched.
        if (static_cast<int>(frames.size()) > kExpressionDepthLimit) canonical = false;
        p += 4;
      } else {
        push(makeLeaf(Expression::Kind::Variable, (static_cast<uint32_t>(b - 0xC0) << 8) | c));
        p += 2;
      }
    }
  }
}

DecodedReference decodeVariableReference(std::span<const uint8_t> bytes, size_t position, bool resolved) {
  DecodedReference result;
  if (position >= bytes.size()) {
    result.end = bytes.size();
    return result;
  }
  const uint8_t b = bytes[position];
  if (b < 0xC0) {
    result.end = position + 1;
    result.withinPage = true;
    // Bytes below 0x80 also take one byte and get a number, but are marked not canonical, since
    // the encoder starts references at 0x80.
    result.value.number = b & 0x7Fu;
    result.canonical = b >= 0x80;
    return result;
  }
  if (position + 1 >= bytes.size()) {
    result.end = bytes.size();
    return result;
  }
  const uint8_t c = bytes[position + 1];
  if (b == kArrayLead && c < 0x40) {
    if (!resolved) {
      // The reader fails here, having consumed both bytes.
      result.end = position + 2;
      result.withinPage = true;
      return result;
    }
    if (position + 3 >= bytes.size()) {
      result.end = bytes.size();
      return result;
    }
    // The start may equal the page size when nothing follows the variable number;
    // decodeExpression() then reports that the index does not fit.
    DecodedExpression index = decodeExpression(bytes, position + 4);
    result.end = index.end;
    result.withinPage = index.withinPage;
    result.value.number = (static_cast<uint32_t>(bytes[position + 2]) << 8) | bytes[position + 3];
    // The depth has to be read before the index is moved out on the next line.
    result.canonical = c == 0 && index.value && index.value->depth + 1 <= kExpressionDepthLimit;
    result.value.index = std::move(index.value);
    return result;
  }
  result.end = position + 2;
  result.withinPage = true;
  result.value.number = ((b & 0x03u) << 8) | c;
  // Just the low two bits of the first byte count, so C5 2C names v300 as C1 2C does. The encoder
  // writes the latter, and the former is marked not canonical.
  result.canonical = b <= 0xC3 && result.value.number >= 64;
  return result;
}

}  // namespace vantor::testkit
