/*
 * Turns formula text into a tree of Expr nodes by recursive descent. parseString() cuts the whole
 * text into tokens, then the parse methods move one shared index over them, each leaving it on the
 * first token it did not use. Control runs from loose to tight binding: statement, assignment,
 * ternary, binary, unary, postfix, primary, which goes back to the top for parentheses and blocks.
 * Every node comes from make(), which limits the height of the tree, while NestingGuard limits the
 * recursion. The first error throws and ends the parse.
 */
#include "platform/script/Parser.h"

#include "platform/runtime/Error.h"
#include "platform/script/Lexer.h"

#include <algorithm>
#include <array>

namespace platform::script {

namespace {
// Words of the full language that formulas may not use.
constexpr std::array<std::string_view, 17> REFUSED = {
    "for",   "while",    "do",     "function", "new",     "throw", "try",     "catch", "return",
    "break", "continue", "switch", "case",     "default", "cast",  "untyped", "macro",
};

struct BinaryOp {
    const char* text;
    Expr::Op op;
    int level; // higher binds tighter
};
// The bit operators share one level and bind tighter than comparisons, unlike in C: a & 1 == 0
// means (a & 1) == 0.
constexpr std::array<BinaryOp, 17> BINARY = {{
    {"*", Expr::Op::Mul, 7},
    {"/", Expr::Op::Div, 7},
    {"%", Expr::Op::Mod, 7},
    {"+", Expr::Op::Add, 6},
    {"-", Expr::Op::Sub, 6},
    {"<<", Expr::Op::Shl, 5},
    {">>", Expr::Op::Shr, 5},
    {">>>", Expr::Op::UShr, 5},
    {"&", Expr::Op::BitAnd, 4},
    {"|", Expr::Op::BitOr, 4},
    {"^", Expr::Op::BitXor, 4},
    {"==", Expr::Op::Eq, 3},
    {"!=", Expr::Op::Ne, 3},
    {"<", Expr::Op::Lt, 3},
    {"<=", Expr::Op::Le, 3},
    {">", Expr::Op::Gt, 3},
    {">=", Expr::Op::Ge, 3},
}};
// These two stay out of BINARY because they build nodes of their own kinds, And and Or, and carry
// no Op. Both lie below the comparisons, so a < b && c < d needs no parentheses.
constexpr int AND_LEVEL = 2;
constexpr int OR_LEVEL = 1;

struct AssignOp {
    const char* text;
    Expr::Op op;
};
// An entry's op is the operation to apply before storing; None marks the plain assignment.
constexpr std::array<AssignOp, 12> ASSIGN = {{
    {"=", Expr::Op::None},
    {"+=", Expr::Op::Add},
    {"-=", Expr::Op::Sub},
    {"*=", Expr::Op::Mul},
    {"/=", Expr::Op::Div},
    {"%=", Expr::Op::Mod},
    {"<<=", Expr::Op::Shl},
    {">>=", Expr::Op::Shr},
    {">>>=", Expr::Op::UShr},
    {"&=", Expr::Op::BitAnd},
    {"|=", Expr::Op::BitOr},
    {"^=", Expr::Op::BitXor},
}};

bool isRefused(const Token& token)
{
    return token.kind == Token::Kind::Identifier &&
           std::find(REFUSED.begin(), REFUSED.end(), token.text) != REFUSED.end();
}

// Names that var may not declare. An expression would read such a word as a literal or keyword or
// refuse it, so the variable could not be reached.
bool isReservedName(const std::string& name)
{
    return name == "true" || name == "false" || name == "null" || name == "if" || name == "else" || name == "var" ||
           std::find(REFUSED.begin(), REFUSED.end(), name) != REFUSED.end();
}

// Counts one level of parser recursion for as long as it lives.
class NestingGuard {
public:
    NestingGuard(int& nesting, int limit, int position) : _nesting(nesting)
    {
        if (++_nesting > limit) {
            // A destructor does not run for an object whose constructor throws, so the count is
            // taken back by hand.
            --_nesting;
            throw runtime::Error("Formula nested too deeply at character " + std::to_string(position + 1));
        }
    }
    ~NestingGuard() { --_nesting; }
    // A copy would lower the count a second time when it is destroyed.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& _nesting;
};
} // namespace

// Index and nesting are reset and the tokens replaced on each call, so the parser can be used
// again even after a parse that threw.
Program Parser::parseString(std::string_view text)
{
    if (text.size() > MAX_TEXT_LENGTH)
        throw runtime::Error("Formula too long: " + std::to_string(text.size()) + " characters, at most " +
                             std::to_string(MAX_TEXT_LENGTH));
    _tokens = Lexer::tokenize(text);
    _index = 0;
    _nesting = 0;
    auto statements = parseStatements(nullptr);
    if (peek().kind != Token::Kind::End) unexpected(peek());
    Node root;
    // A lone statement becomes the root without a Block around it. An empty formula has no
    // statements and gives a Block without children.
    if (statements.size() == 1)
        root = std::move(statements.front());
    else
        root = make(Expr::Kind::Block, 0, std::move(statements));
    _tokens.clear();
    return Program(std::shared_ptr<const Expr>(std::move(root)));
}

// Reads statements up to `closing`, or to the end of the text when it is null, and leaves the
// closing token for the caller. Empty statements vanish: ";;1;" gives one.
std::vector<Parser::Node> Parser::parseStatements(const char* closing)
{
    std::vector<Node> statements;
    // End stops the loop even when a brace is awaited; the caller's expect("}") then reports the
    // missing brace.
    auto atClose = [&] { return peek().kind == Token::Kind::End || (closing && peek().is(closing)); };
    for (;;) {
        while (peek().is(";")) advance();
        if (atClose()) return statements;
        statements.push_back(parseStatement());
        if (atClose()) return statements;
        if (peek().is(";")) continue;
        // A statement that ends with a closing brace needs no semicolon after it.
        if (_index > 0 && _tokens[_index - 1].is("}")) continue;
        unexpected(peek());
    }
}

// The only place that accepts var, so a declaration can stand in a statement list but not inside
// an expression, where parsePrimary() rejects it.
Parser::Node Parser::parseStatement()
{
    if (!peek().isWord("var")) return parseExpr();
    // References to tokens stay valid while parsing goes on, because _tokens does not change until
    // the tree is finished.
    const Token& keyword = advance();
    const Token& name = advance();
    if (name.kind != Token::Kind::Identifier || isReservedName(name.text)) unexpected(name);
    std::vector<Node> children;
    if (peek().is("=")) {
        advance();
        children.push_back(parseExpr());
    }
    // Without "=" the node has no child, which is how a declaration without a start value is told
    // apart.
    auto node = make(Expr::Kind::Var, keyword.position, std::move(children));
    node->name = name.text;
    return node;
}

// Reads the left side as an ordinary expression and only then looks for an assignment sign. The
// right side comes from parseExpr() again, so a = b = 3 groups as a = (b = 3).
Parser::Node Parser::parseExpr()
{
    // Parentheses, arguments and branches all recurse through here. The limit has to act on the
    // way down, as make() sees a node only after its children have been parsed.
    NestingGuard guard(_nesting, MAX_DEPTH, peek().position);
    Node target = parseTernary();
    const Token& token = peek();
    if (token.kind != Token::Kind::Punct) return target;
    for (const auto& assign : ASSIGN) {
        if (token.text != assign.text) continue;
        // Only a bare name can be assigned: a.b = 1 and a + b = 1 both fail here.
        if (target->kind != Expr::Kind::Identifier) fail("Invalid assignment target", token.position);
        advance();
        std::vector<Node> children;
        children.push_back(parseExpr());
        auto node = make(Expr::Kind::Assign, token.position, std::move(children));
        // Only the name is kept from the target node. x += 2 becomes an Assign named x with op Add
        // and the child 2.
        node->name = target->name;
        node->op = assign.op;
        return node;
    }
    return target;
}

// Both branches are full expressions, so a ? b : c ? d : e groups as a ? b : (c ? d : e).
Parser::Node Parser::parseTernary()
{
    Node condition = parseBinary(OR_LEVEL);
    if (!peek().is("?")) return condition;
    int position = advance().position;
    std::vector<Node> children;
    children.push_back(std::move(condition));
    children.push_back(parseExpr());
    expect(":");
    children.push_back(parseExpr());
    return make(Expr::Kind::Conditional, position, std::move(children));
}

// Precedence climbing: takes operators of at least minLevel and leaves looser ones to the caller.
// In 1 + 2 * 3 the right side of + is read with minLevel 7, so it takes 2 * 3 whole.
Parser::Node Parser::parseBinary(int minLevel)
{
    Node left = parseUnary();
    for (;;) {
        const Token& token = peek();
        if (token.kind != Token::Kind::Punct) return left;
        int level = 0;
        Expr::Kind kind = Expr::Kind::Binary;
        Expr::Op op = Expr::Op::None;
        if (token.text == "||") {
            level = OR_LEVEL;
            kind = Expr::Kind::Or;
        } else if (token.text == "&&") {
            level = AND_LEVEL;
            kind = Expr::Kind::And;
        } else {
            for (const auto& binary : BINARY) {
                if (token.text == binary.text) {
                    level = binary.level;
                    op = binary.op;
                    break;
                }
            }
        }
        // Level 0 means the token is no binary operator, such as ")" or "=", and belongs to a
        // caller.
        if (level == 0 || level < minLevel) return left;
        int position = advance().position;
        std::vector<Node> children;
        children.push_back(std::move(left));
        // One level higher makes equal operators group to the left: in 10 - 4 - 3 the right side
        // stops at the second minus, giving (10 - 4) - 3.
        children.push_back(parseBinary(level + 1));
        left = make(kind, position, std::move(children));
        left->op = op;
    }
}

Parser::Node Parser::parseUnary()
{
    const Token& token = peek();
    // A run of signs such as !!!x recurses here without passing through parseExpr(), so it needs
    // its own count.
    NestingGuard guard(_nesting, MAX_DEPTH, token.position);
    Expr::Op op = Expr::Op::None;
    if (token.is("-"))
        op = Expr::Op::Neg;
    else if (token.is("!"))
        op = Expr::Op::Not;
    else if (token.is("~"))
        op = Expr::Op::BitNot;
    // Postfix parts are read before a sign is applied, so -a.b means -(a.b).
    if (op == Expr::Op::None) return parsePostfix(parsePrimary());
    int position = advance().position;
    // "-2147483648" is the smallest Int, not a negated Float.
    if (op == Expr::Op::Neg && peek().kind == Token::Kind::Int) {
        const Token& literal = advance();
        auto node = make(Expr::Kind::Literal, position);
        // The lexer lets decimal Ints reach 2147483648, and the negation is done in the wider
        // token value, so that literal lands exactly on the smallest Int.
        node->value = Value::fromInt(static_cast<int32_t>(-literal.intValue));
        return parsePostfix(std::move(node));
    }
    std::vector<Node> children;
    children.push_back(parseUnary());
    auto node = make(Expr::Kind::Unary, position, std::move(children));
    node->op = op;
    return node;
}

// Wraps the node once for each dot or argument list. Math.max(1, 2) becomes a Call whose first
// child is the Field max of Math, followed by the arguments 1 and 2.
Parser::Node Parser::parsePostfix(Node node)
{
    for (;;) {
        const Token& token = peek();
        if (token.is(".")) {
            advance();
            const Token& name = advance();
            // Only the token kind is checked, so reserved words are fine as field names, as in
            // a.default.
            if (name.kind != Token::Kind::Identifier) unexpected(name);
            std::vector<Node> children;
            children.push_back(std::move(node));
            node = make(Expr::Kind::Field, token.position, std::move(children));
            node->name = name.text;
        } else if (token.is("(")) {
            advance();
            std::vector<Node> children;
            children.push_back(std::move(node));
            // An empty list skips the loop. After a comma another argument must follow, so f(1,)
            // fails in parseExpr().
            if (!peek().is(")")) {
                for (;;) {
                    children.push_back(parseExpr());
                    if (peek().is(")")) break;
                    expect(",");
                }
            }
            expect(")");
            node = make(Expr::Kind::Call, token.position, std::move(children));
        } else if (token.is("[")) {
            fail("Arrays are not supported", token.position);
        } else {
            return node;
        }
    }
}

// Takes its token before looking at it, so each branch starts behind the token and uses it for the
// position.
Parser::Node Parser::parsePrimary()
{
    const Token& token = advance();
    switch (token.kind) {
    case Token::Kind::Int: {
        auto node = make(Expr::Kind::Literal, token.position);
        // 2147483648 only fits an Int when negated (handled in parseUnary).
        node->value = token.intValue > 2147483647 ? Value::fromFloat(static_cast<double>(token.intValue))
                                                  : Value::fromInt(static_cast<int32_t>(token.intValue));
        return node;
    }
    case Token::Kind::Float: {
        auto node = make(Expr::Kind::Literal, token.position);
        node->value = Value::fromFloat(token.floatValue);
        return node;
    }
    case Token::Kind::String: {
        auto node = make(Expr::Kind::Literal, token.position);
        node->value = Value::fromString(token.text);
        return node;
    }
    case Token::Kind::Identifier: {
        if (isRefused(token)) fail("'" + token.text + "' is not supported in formulas", token.position);
        if (token.text == "true" || token.text == "false") {
            auto node = make(Expr::Kind::Literal, token.position);
            node->value = Value::fromBool(token.text == "true");
            return node;
        }
        // The node's value is left as constructed, so this relies on a new Value being null.
        if (token.text == "null") return make(Expr::Kind::Literal, token.position);
        if (token.text == "if") return parseIf(token);
        if (token.text == "else" || token.text == "var") unexpected(token);
        auto node = make(Expr::Kind::Identifier, token.position);
        node->name = token.text;
        return node;
    }
    case Token::Kind::Punct:
        // Parentheses leave no node behind: they shape the tree and count towards the nesting, but
        // add nothing to its height.
        if (token.is("(")) {
            Node inner = parseExpr();
            expect(")");
            return inner;
        }
        if (token.is("{")) {
            NestingGuard guard(_nesting, MAX_DEPTH, token.position);
            auto statements = parseStatements("}");
            expect("}");
            return make(Expr::Kind::Block, token.position, std::move(statements));
        }
        if (token.is("[")) fail("Arrays are not supported", token.position);
        unexpected(token);
    case Token::Kind::End:
        break;
    }
    unexpected(token);
}

// Called with the word "if" already taken. Builds the same Conditional as the ternary, with only
// two children when there is no else. In nested ifs the innermost one takes the else.
Parser::Node Parser::parseIf(const Token& keyword)
{
    expect("(");
    std::vector<Node> children;
    children.push_back(parseExpr());
    expect(")");
    children.push_back(parseExpr());
    // "if (c) x; else y" reads as one expression.
    if (peek().is(";") && peek(1).isWord("else")) advance();
    if (peek().isWord("else")) {
        advance();
        children.push_back(parseExpr());
    }
    return make(Expr::Kind::Conditional, keyword.position, std::move(children));
}

// A leaf has depth 1 and a parent one more than its deepest child. The check also covers what
// NestingGuard cannot: 1 + 1 + 1 and so on is read in a loop, yet its tree grows one level with
// each plus.
Parser::Node Parser::make(Expr::Kind kind, int position, std::vector<Node> children)
{
    auto node = std::make_unique<Expr>();
    node->kind = kind;
    node->position = position;
    int depth = 0;
    for (const auto& child : children) depth = std::max(depth, child->depth);
    node->depth = depth + 1;
    if (node->depth > MAX_DEPTH) fail("Formula nested too deeply", position);
    node->children = std::move(children);
    return node;
}

// Looking beyond the end gives the last token, which is End. The list must not be empty, or size()
// - 1 would wrap around.
const Token& Parser::peek(size_t ahead) const
{
    size_t index = std::min(_index + ahead, _tokens.size() - 1);
    return _tokens[index];
}

// Returns the current token and steps on, but stays on End, so further calls keep giving End.
const Token& Parser::advance()
{
    const Token& token = _tokens[_index];
    if (_index + 1 < _tokens.size()) ++_index;
    return token;
}

void Parser::expect(const char* punct)
{
    if (!peek().is(punct)) unexpected(peek());
    advance();
}

// Every branch throws, so callers need no return after it. The end of the formula is reported
// without a position, and a string or number without its text.
void Parser::unexpected(const Token& token) const
{
    switch (token.kind) {
    case Token::Kind::End:
        throw runtime::Error("Unexpected end of formula");
    case Token::Kind::String:
        fail("Unexpected string", token.position);
    case Token::Kind::Int:
    case Token::Kind::Float:
        fail("Unexpected number", token.position);
    default:
        fail("Unexpected '" + token.text + "'", token.position);
    }
}

void Parser::fail(const std::string& what, int position) const
{
    throw runtime::Error(what + " at character " + std::to_string(position + 1));
}

} // namespace platform::script
