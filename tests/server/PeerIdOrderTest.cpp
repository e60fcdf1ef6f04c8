#include "server/PeerIdOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The controller's tables keep std::string's order: the lowest peer id first, as the host belief reads it.
TEST(PeerIdOrder, OrdersAsStdString)
{
    const std::vector<std::string> ids = {"",      "u",          "u1",   "u10",  "u2",    "u3_b",
                                          "u7_a",  "U7",         "u7",   "~",    "\x7F",  std::string("\x80", 1),
                                          "\xFFz", "u2\xC3\xA9", "u2 ",  "a",    "ab",    std::string("a\0b", 3),
                                          "b",     "6f1c0d2e-9a4b-4c3e-8d2f-1a2b3c4d5e6f"};
    server::PeerIdOrder order;
    for (const auto& a : ids)
        for (const auto& b : ids) {
            SCOPED_TRACE(a + " | " + b);
            EXPECT_EQ(order(a, b), a < b);
        }
}
