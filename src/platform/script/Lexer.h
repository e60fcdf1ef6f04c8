#pragma once
// Cuts formula text into tokens: numbers (decimal, 0x hexadecimal, floats with fraction or exponent), strings
// in single or double quotes, identifiers and operators; skips blanks and comments. Raises
// platform::runtime::Error for characters and literals it cannot read.

#include "platform/script/Token.h"

#include <string_view>
#include <vector>

namespace platform::script {

class Lexer {
public:
    // The whole text as tokens, ending with one Token::Kind::End.
    static std::vector<Token> tokenize(std::string_view text);

private:
    explicit Lexer(std::string_view text) : _text(text) { }
    Token next();
    Token number();
    Token string(char quote);
    [[noreturn]] void fail(const std::string& what, size_t position) const;

    std::string_view _text;
    size_t _pos = 0;
};

} // namespace platform::script
