#pragma once
// Turns formula text into a Program, or raises platform::runtime::Error with a message that says what is wrong
// and where ("Unexpected ')' at character 7"). The language is deliberately small because formulas come with
// downloaded game data: literals, names, field access and calls, operators, assignments, blocks, var and
// if/else as an expression. Loops, function definitions, object construction, exceptions and array or object
// literals are refused, and limits on text length and nesting keep hostile text from exhausting the stack.

#include "platform/script/Expr.h"
#include "platform/script/Program.h"
#include "platform/script/Token.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::script {

class Parser {
public:
    // Longest formula text accepted, in bytes.
    static constexpr size_t MAX_TEXT_LENGTH = 8192;
    // Deepest nesting of the parsed tree (parentheses, operators, blocks and chains all count).
    static constexpr int MAX_DEPTH = 200;

    Program parseString(std::string_view text);

private:
    using Node = std::unique_ptr<Expr>;

    std::vector<Node> parseStatements(const char* closing);
    Node parseStatement();
    Node parseExpr();
    Node parseTernary();
    Node parseBinary(int minLevel);
    Node parseUnary();
    Node parsePostfix(Node node);
    Node parsePrimary();
    Node parseIf(const Token& keyword);

    Node make(Expr::Kind kind, int position, std::vector<Node> children = {});
    const Token& peek(size_t ahead = 0) const;
    const Token& advance();
    void expect(const char* punct);
    [[noreturn]] void unexpected(const Token& token) const;
    [[noreturn]] void fail(const std::string& what, int position) const;

    std::vector<Token> _tokens;
    size_t _index = 0;
    int _nesting = 0;
};

} // namespace platform::script
