#pragma once
// One token of a formula, as the Lexer cuts it.

#include <cstdint>
#include <string>

namespace platform::script {

struct Token {
    enum class Kind { End, Int, Float, String, Identifier, Punct };

    Kind kind = Kind::End;
    // Identifier name, operator or punctuation ("+", ">>>=", "(", ...), or the decoded text of a String.
    std::string text;
    // Int: the literal's value, up to 2^31 so that "-2147483648" can be folded by the parser.
    int64_t intValue = 0;
    double floatValue = 0;
    // Offset of the token's first character in the formula.
    int position = 0;

    bool is(const char* punct) const { return kind == Kind::Punct && text == punct; }
    bool isWord(const char* word) const { return kind == Kind::Identifier && text == word; }
};

} // namespace platform::script
