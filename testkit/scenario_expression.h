// Expressions and variable references of the scenario assembly: infix text
// to the reverse-Polish bytecode of the reader, and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::testkit {

// Deeper expressions are refused by the parser and shown as bytes by the
// disassembler, so that no step recurses without bound.
inline constexpr int kExpressionDepthLimit = 200;
inline constexpr uint32_t kLargestConstant = 16383;
inline constexpr uint32_t kLargestExpressionVariable = 16383;
inline constexpr uint32_t kLargestReferenceVariable = 1023;
inline constexpr uint32_t kLargestArrayVariable = 65535;

struct Expression {
  enum class Kind { Constant, Variable, Element, Binary };
  Kind kind = Kind::Constant;
  uint32_t value = 0;   // the constant, or the variable number
  uint8_t op = 0;       // Binary: the operator byte 0x74..0x7E
  std::unique_ptr<Expression> left;   // Binary: left operand; Element: the index
  std::unique_ptr<Expression> right;  // Binary: right operand
  int depth = 1;
};

// A destination: `v12`, or the array form `v100[index]`.
struct VariableReference {
  uint32_t number = 0;
  std::unique_ptr<Expression> index;  // set for the array form
};

// Parsing infix text; false with `error` set on bad input.
bool parseExpression(std::string_view text, std::unique_ptr<Expression>& out, std::string& error);
bool parseVariableReference(std::string_view text, VariableReference& out, std::string& error);

// Appending bytecode. An expression ends with 0x7F. `resolved` says whether
// the command reads the reference with bindings applied, which allows the
// array form.
bool encodeExpression(const Expression& expression, std::vector<uint8_t>& out, std::string& error);
bool encodeVariableReference(const VariableReference& reference, bool resolved, std::vector<uint8_t>& out,
                             std::string& error);

std::string formatExpression(const Expression& expression);
std::string formatVariableReference(const VariableReference& reference);

// Reading bytecode at `position` as the reader does. `end` is where the
// reader stops; `withinPage` is false when it would run past the bytes.
// The value is set only when the bytes are what the encoder writes for it.
struct DecodedExpression {
  size_t end = 0;
  bool withinPage = false;
  std::unique_ptr<Expression> value;
};
struct DecodedReference {
  size_t end = 0;
  bool withinPage = false;
  bool canonical = false;
  VariableReference value;
};
DecodedExpression decodeExpression(std::span<const uint8_t> bytes, size_t position);
DecodedReference decodeVariableReference(std::span<const uint8_t> bytes, size_t position, bool resolved);

}  // namespace vantor::testkit
