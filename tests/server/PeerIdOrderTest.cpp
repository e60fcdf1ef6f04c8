#include "server/PeerIdOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The controller's tables keep std::string's order: the lowest peer id first, as the host belief reads it.
TEST(PeerIdOrder, OrdersAsStdString)
{
    // Prefixes, digits against letters and case, bytes above 0x7F (unsigned), an embedded zero, a long id.
    std::vector<std::string> ids = {"", "u", "u1", "u10", "u2", "u3_b", "u7_a", "U7", "u7", "~", "\x7F", "\xFFz"};
    ids.push_back(std::string("\x80", 1));
    ids.push_back("u2\xC3\xA9");
    ids.push_back("u2 ");
    for (const char* more : {"a", "ab", "b"}) ids.push_back(more);
    ids.push_back(std::string("a\0b", 3));
    ids.push_back("6f1c0d2e-9a4b-4c3e-8d2f-1a2b3c4d5e6f");
    server::PeerIdOrder order;
    for (const auto& a : ids)
        for (const auto& b : ids) {
            SCOPED_TRACE(a + " | " + b);
            EXPECT_EQ(order(a, b), a < b);
        }
}
