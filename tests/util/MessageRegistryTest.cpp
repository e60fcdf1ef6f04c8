#include "util/MessageRegistry.h"

#include <gtest/gtest.h>

using namespace util;

namespace {

struct Box : IMailbox {
    std::string msg;
    explicit Box(std::string m) : msg(std::move(m)) { }
    std::string get_msg() const override { return msg; }
};

struct Cls : IMessageClass {
    int id;
    const Cls* parent = nullptr;
    std::vector<Box> boxes;
    Cls(int i, std::vector<std::string> names, const Cls* p = nullptr) : id(i), parent(p)
    {
        for (auto& n : names) boxes.emplace_back(n);
    }
    int get_id() const override { return id; }
    const IMessageClass* get_parent() const override { return parent; }
    // The pointers lead into the boxes vector, so they hold only until that vector is reassigned
    // or grows.
    std::vector<const IMailbox*> get_mailboxes() const override
    {
        std::vector<const IMailbox*> out;
        for (const auto& b : boxes) out.push_back(&b);
        return out;
    }
};

struct Ent : IMessageEntity {
    int id;
    const Cls* cls;
    std::optional<std::string> name;
    Ent(int i, const Cls* c, std::optional<std::string> n = {}) : id(i), cls(c), name(std::move(n)) { }
    int get_id() const override { return id; }
    std::optional<std::string> get_name() const override { return name; }
    const IMessageClass* get_entityClass() const override { return cls; }
};

// Gives 0 both for a missing list and for an empty one, so tests that care about the difference
// query the registry directly.
size_t countFor(const MessageRegistry& r, int classId, const std::string& msg)
{
    auto list = r.entitiesByClassIdForMsg(classId, msg);
    return list ? list->size() : 0;
}

} // namespace

TEST(MessageRegistry, ReachByIdOwnClassAndAncestors)
{
    // The child names "c" twice, yet the table below expects a count of 1: a repeated name does
    // not list the entity twice.
    Cls grand(1, {"g"}), parent(2, {"p"}, &grand), child(3, {"c", "c"}, &parent);
    auto e = std::make_shared<Ent>(10, &child, "kid");
    MessageRegistry r;
    r.registerAllMailboxes(e);
    EXPECT_TRUE(e->messagesRegistered);

    struct Case {
        int classId;
        const char* msg;
        size_t count;
    } cases[] = {
        {3, "c", 1}, {3, "p", 0}, {3, "g", 0}, // own class: own names only
        {2, "c", 1}, {2, "p", 1}, {2, "g", 1}, // ancestors: own and inherited names
        {1, "c", 1}, {1, "p", 1}, {1, "g", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classId << ":" << c.msg);
        EXPECT_EQ(countFor(r, c.classId, c.msg), c.count);
    }
    EXPECT_EQ(r.entityByIdForMsg(10, "c"), e);
    EXPECT_EQ(r.entityByIdForMsg(10, "p"), nullptr) << "inherited names are not reachable by id";

    auto parentEntity = std::make_shared<Ent>(11, &parent);
    r.registerAllMailboxes(parentEntity);
    EXPECT_EQ(countFor(r, 3, "p"), 0u) << "a child class id never reaches its parent's entities";
    // Two entities answer here: 10, which inherits "p" through its class, and 11, whose own class
    // declares it.
    EXPECT_EQ(countFor(r, 2, "p"), 2u);
}

TEST(MessageRegistry, UnregisterTakesBackExactlyWhatWasRegistered)
{
    Cls parent(2, {"p"});
    Cls child(3, {"c"}, &parent);
    auto e = std::make_shared<Ent>(10, &child);
    MessageRegistry r;
    r.registerAllMailboxes(e);
    r.registerAllMailboxes(e); // idempotent
    EXPECT_EQ(countFor(r, 2, "c"), 1u);

    // The class's mailboxes change while the entity is registered: unregistering still removes all it added.
    child.boxes = {Box("other")};
    r.unregisterAllMailboxes(e);
    EXPECT_FALSE(e->messagesRegistered);
    EXPECT_EQ(r.entityByIdForMsg(10, "c"), nullptr);
    EXPECT_EQ(countFor(r, 3, "c"), 0u);
    EXPECT_EQ(countFor(r, 2, "p"), 0u);
    ASSERT_TRUE(r.entitiesByClassIdForMsg(3, "c").has_value()) << "emptied lists remain";
}

TEST(MessageRegistry, GoneEntitiesAreNeverHandedOut)
{
    Cls cls(3, {"m"});
    MessageRegistry r;
    {
        // The inner scope drops the last owner without unregistering, which shows that the
        // registry does not keep entities alive. The class list itself stays, but comes back
        // empty.
        auto e = std::make_shared<Ent>(10, &cls);
        r.registerAllMailboxes(e);
    }
    EXPECT_EQ(r.entityByIdForMsg(10, "m"), nullptr);
    auto list = r.entitiesByClassIdForMsg(3, "m");
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->empty());
}

TEST(MessageRegistry, NoMailboxesStillMarksRegisteredAndCleanupKeepsFlags)
{
    Cls bare(5, {});
    auto e = std::make_shared<Ent>(1, &bare);
    MessageRegistry r;
    r.registerAllMailboxes(e);
    EXPECT_TRUE(e->messagesRegistered);
    // With no names to file, no table entry is made, although the flag is set.
    EXPECT_TRUE(r.messageEntities.empty());

    Cls cls(6, {"m"});
    auto f = std::make_shared<Ent>(2, &cls);
    r.registerAllMailboxes(f);
    // Cleanup empties the tables but does not touch the entities, so the flag left on f turns the
    // next registration into a no-op.
    r.cleanup();
    EXPECT_TRUE(f->messagesRegistered);
    r.registerAllMailboxes(f);
    EXPECT_EQ(r.entityByIdForMsg(2, "m"), nullptr) << "not registered again until unregistered";
}

TEST(MessageRegistry, SameIdLaterReplacesEarlier)
{
    Cls cls(6, {"m"});
    auto a = std::make_shared<Ent>(7, &cls), b = std::make_shared<Ent>(7, &cls);
    MessageRegistry r;
    r.registerAllMailboxes(a);
    r.registerAllMailboxes(b);
    EXPECT_EQ(r.entityByIdForMsg(7, "m"), b);
    // The id route holds one entity per id and name, while the class list keeps both.
    EXPECT_EQ(countFor(r, 6, "m"), 2u);
    // Removing a clears the shared id slot even though b had taken it over; b can then be found by
    // class only.
    r.unregisterAllMailboxes(a);
    EXPECT_EQ(r.entityByIdForMsg(7, "m"), nullptr);
    EXPECT_EQ(countFor(r, 6, "m"), 1u);
}
