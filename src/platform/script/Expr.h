#pragma once
// A node of a parsed formula. The tree is built by the Parser, owned by a Program and never changed after.

#include "platform/script/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::script {

struct Expr {
    enum class Kind {
        Literal, // value
        Identifier, // name
        Field, // children[0] . name
        Call, // children[0] ( children[1..] )
        Unary, // op children[0]
        Binary, // children[0] op children[1]
        And, // children[0] && children[1], short-circuit
        Or, // children[0] || children[1], short-circuit
        Conditional, // children[0] ? children[1] : children[2]; also if/else (no else: two children)
        Assign, // name = children[0], or name op= children[0]
        Block, // children in order, value of the last; locals declared inside end with it
        Var, // var name [= children[0]]
    };
    enum class Op {
        None,
        Add,
        Sub,
        Mul,
        Div,
        Mod,
        Shl,
        Shr,
        UShr,
        BitAnd,
        BitOr,
        BitXor,
        Eq,
        Ne,
        Lt,
        Le,
        Gt,
        Ge,
        Neg,
        Not,
        BitNot
    };

    Kind kind = Kind::Literal;
    Op op = Op::None;
    Value value;
    std::string name;
    std::vector<std::unique_ptr<Expr>> children;
    // Offset in the formula text, for messages.
    int position = 0;
    // Height of the subtree (a leaf is 1); bounded by the parser so that evaluation cannot recurse deeply.
    int depth = 1;
};

} // namespace platform::script
