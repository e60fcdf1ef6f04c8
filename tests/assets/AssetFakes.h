/*
 * Gives tests a hand-built entity and its class with no level or server behind them. Nearly all
 * getters answer fixed values; the class's id and its size in cells come from public fields that a
 * test may change. The entity hands out the class pointer it was built with, so such a change is
 * visible through the entity at the next call.
 */
#pragma once
// The least entity and entity class the image reads (cells spanned, placed scale and cell, class frame).

#include "core/IEntity.h"
#include "core/IEntityClass.h"

#include <string>

namespace assettest {

class FakeClass : public core::IEntityClass {
public:
    int get_id() const override { return id; }
    core::IEntityClass* get_parent() const override { return nullptr; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    bool inheritsFrom(int) const override { return false; }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return cols; }
    int get_rows() const override { return rows; }
    bool get_moves() const override { return false; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { }

    int id = 5;
    // A test sets these before the image reads them, say cols = 3 and rows = 2; the defaults
    // describe a class of a single cell.
    int cols = 1;
    int rows = 1;
};

class FakeEntity : public core::IEntity {
public:
    explicit FakeEntity(FakeClass* cls) : cls(cls) { }
    int get_id() const override { return 1; }
    std::optional<std::string> get_name() const override { return std::nullopt; }
    core::IEntityClass* get_entityClass() const override { return cls; }
    std::string toString() const override { return "[FakeEntity]"; }
    std::shared_ptr<assets::Image> get_image() const override { return nullptr; }
    core::IEntity* get_attachedTo() const override { return nullptr; }
    core::IParticle* get_particle() const override { return nullptr; }
    math::Vector2D get_origin() override { return {}; }
    math::Vector2D get_fastOrigin() override { return {}; }
    void preRender() override { }

    // Not owned: the entity keeps the bare pointer, so the class object has to outlive it.
    FakeClass* cls;
};

} // namespace assettest
