#pragma once
// A parsed formula, ready to run any number of times by an Interp. Immutable and cheap to copy (shared).
// Programs are kept as trees in memory only; there is no byte form of a program to write or read back.

#include "platform/script/Expr.h"

#include <memory>

namespace platform::script {

class Program {
public:
    Program() = default;
    explicit Program(std::shared_ptr<const Expr> root) : _root(std::move(root)) { }

    bool isNull() const { return !_root; }
    // The root node; a Program from the Parser always has one.
    const Expr& root() const { return *_root; }

private:
    std::shared_ptr<const Expr> _root;
};

} // namespace platform::script
