#pragma once
// The entity class a benchmark's graph belongs to: one cell, no parent, no mailboxes; nothing else of a class
// is asked for.

#include "logic/IBehaviorHost.h"

#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

class BenchClass : public logic::IBehaviorHost {
public:
    explicit BenchClass(std::string name = "Bench") : _name(std::move(name)) { }
    int get_id() const override { return 1; }
    core::IEntityClass* get_parent() const override { return nullptr; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    bool inheritsFrom(int) const override { return false; }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return 1; }
    int get_rows() const override { return 1; }
    bool get_moves() const override { return false; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { }
    std::string get_name() const override { return _name; }
    void dispatchBehaviorsAdded() override { }

private:
    std::string _name;
};

} // namespace benchsupport
