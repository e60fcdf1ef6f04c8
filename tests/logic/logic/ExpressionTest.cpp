// The Expression node: formulas over per-entity operands with their defaults, the result conversions, run
// errors (a Bool result, a non-Bool condition, the text budget) sending 0 and showing the error, a parse error
// keeping the old program, no program at all, "out" fed back into "A", assignments that last across runs,
// resets, stored keys of the wrong type and the saved keys.

#include "logic/logic/Expression.h"

#include "LogicFixture.h"

namespace logictest {
namespace {

// Feeds operands into a formula node and checks the integer that a run sends to a recorder. Inputs
// 0 and 1 only store a value for the signalling entity; input 2 runs the program with the stored
// operands and sends the result. A new formula is parsed when it is set, so its text, the program
// in use and the last error are separate things that can disagree. Operands belong to an entity,
// while variables assigned in a formula belong to the node and outlive a change of formula.
class ExpressionTest : public LogicTest {
protected:
    void build(Value stored, bool feedBack = false)
    {
        Value links = Value::array({link("x", 0, "r", 0)});
        // The second link joins the node's output to its own input A, so every result becomes the
        // next run's first operand.
        if (feedBack) links.push_back(link("x", 0, "x", 0));
        read(
            graph(Value::array({node("logic.logic.Expression", "x", 0, 0, std::move(stored)), recorder("r", 500, 300)}),
                  links));
    }
    logic::logic::Expression& expr() { return *nodeById<logic::logic::Expression>("x"); }
    static const int A = 0;
    static const int B = 1;
    static const int EVAL = 2;
};

TEST_F(ExpressionTest, FormulaValuesBecomeTheSentInteger)
{
    // The defaults are A = 3 and B = 4, the latter stored as text, so "A + B" with A set to 2
    // gives 6. Fractions are cut toward zero (-2.9 gives -2), a text counts by its leading digits,
    // and 1e12 is held at the largest 32-bit integer.
    struct Case {
        const char* formula;
        std::vector<Step> operands;
        int sent;
    } cases[] = {
        {"A + B", {{A, 2}}, 6},
        {"a * b", {}, 12},
        {"a * b", {{B, 5}}, 15},
        {"A / 2", {{A, 5}}, 2},
        {"2.9", {}, 2},
        {"-2.9", {}, -2},
        {"'12'", {}, 12},
        {"'7 lives'", {}, 7},
        {"'none'", {}, 0},
        {"null", {}, 0},
        {"Math.floor(Math.sqrt(A))", {{A, 17}}, 4},
        {"Std.int(B * 1.5)", {{B, 3}}, 4},
        {"A * 1e12", {{A, 1}}, 2147483647},
        {"if (A > B) 1 else 2", {{A, 9}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        cls->cleanupBehaviors();
        hits().clear();
        build(Value{{"expression", c.formula}, {"default0", 3}, {"default1", "4"}});
        for (const auto& s : c.operands) send("x", s.value, s.input);
        // Operands alone must not trigger a run. The 99 sent next to the run input is only a
        // signal: no formula sees it.
        EXPECT_TRUE(hits().empty());
        send("x", 99, EVAL);
        EXPECT_EQ(got("r"), std::vector<int>{c.sent});
        EXPECT_EQ(expr().errorMessage, std::nullopt);
    }
}

TEST_F(ExpressionTest, UnsetOperandKeepsItsDefaultOfZero)
{
    build(Value{{"expression", "A + B"}});
    send("x", 2, A);
    send("x", 0, EVAL);
    EXPECT_EQ(got("r"), std::vector<int>{2});
}

TEST_F(ExpressionTest, RunErrorsSendZeroAndShowTheError)
{
    struct Case {
        std::string formula;
        std::string message;
    } cases[] = {
        {"A > 1", "Unknown error:"},
        {"A ? 0 : 5", "Unknown error:Condition must be a Bool, not Int"},
        {"A % 0", "Unknown error:Division by zero"},
        {"missing + 1", "Unknown error:Unknown variable: missing"},
        {"t = 'abcdefghijklmnop'; " +
             [] {
                 // Sixteen letters doubled 24 times would make 16 x 2^24 = 268,435,456 characters,
                 // so the text budget has to end the run long before the loop of assignments is
                 // through.
                 std::string doubling;
                 for (int i = 0; i < 24; ++i) doubling += "t = t + t; ";
                 return doubling;
             }() +
             "1",
         "Unknown error:Text too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        cls->cleanupBehaviors();
        hits().clear();
        build(Value{{"expression", c.formula}});
        testsupport::LogCapture logs;
        send("x", 3, A);
        send("x", 0, EVAL);
        EXPECT_EQ(got("r"), std::vector<int>{0});
        ASSERT_TRUE(expr().errorMessage);
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix. The row for the Bool result gives just the beginning of its message.
        EXPECT_EQ(expr().errorMessage->rfind(c.message, 0), 0u) << *expr().errorMessage;
        EXPECT_TRUE(logs.contains("ERROR:" + *expr().errorMessage));
    }
}

TEST_F(ExpressionTest, ParseErrorKeepsTheOldProgramRunning)
{
    build(Value{{"expression", "A * 2"}});
    testsupport::LogCapture logs;
    // After a failed parse the node returns and saves the new text, but its status and its runs
    // still come from the old program: 4 x 2 = 8.
    expr().set_expression("A * (");
    ASSERT_TRUE(expr().errorMessage);
    EXPECT_TRUE(logs.contains("Error message : " + *expr().errorMessage));
    EXPECT_TRUE(logs.contains("NEW EXPR: A * ("));
    EXPECT_EQ(expr().get_expression(), "A * (");
    EXPECT_EQ(expr().get_status(), "A * 2");
    send("x", 4, A);
    send("x", 0, EVAL);
    EXPECT_EQ(got("r"), std::vector<int>{8});
    EXPECT_EQ(expr().data()["expression"], "A * (");

    // Read back from the saved graph, the text that never parsed leaves the node without a program.
    Value saved = expr().data();
    cls->cleanupBehaviors();
    hits().clear();
    build(saved);
    EXPECT_FALSE(expr().hasProgram());
    send("x", 0, EVAL);
    EXPECT_TRUE(hits().empty());
    EXPECT_TRUE(logs.contains("ERROR: null program found in Expression!"));
}

TEST_F(ExpressionTest, NodeWithoutAFormulaSendsNothingAndSaysSo)
{
    auto made = logic::NodeRegistry::instance().create("logic.logic.Expression", *cls, nullptr);
    testsupport::LogCapture logs;
    // Without a program nothing is sent at all, unlike a run that fails, which sends 0.
    made->evaluate(entity, 0, EVAL);
    EXPECT_TRUE(logs.contains("ERROR: null program found in Expression!"));
    EXPECT_TRUE(logs.contains("um, not going to bother compiling null..."));
    EXPECT_EQ(made->errorMessage, "Invalid expression found");
    EXPECT_TRUE(hits().empty());
    made->cleanup();
}

TEST_F(ExpressionTest, OutFedBackIntoAAccumulates)
{
    build(Value{{"expression", "A + 10"}}, true);
    // Two links prove that the one from the node to itself was read. It cannot loop without end,
    // because input A stores the value and only the third input starts a run: 0 + 10, 10 + 10, 20
    // + 10.
    ASSERT_EQ(cls->behaviorComponent->links.size(), 2u);
    for (int i = 0; i < 3; ++i) send("x", 0, EVAL);
    EXPECT_EQ(got("r"), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(expr().operandsOf(entity)->at(0), 30);
}

TEST_F(ExpressionTest, AssignmentsLastAcrossRunsAndFormulas)
{
    build(Value{{"expression", "total = A * 10; total"}});
    send("x", 3, A);
    send("x", 0, EVAL);
    // The variable total still holds 30 from the first run, so the new formula finds it and gives
    // 31. Setting a formula replaces the program, not the variables.
    expr().set_expression("total + 1");
    send("x", 0, EVAL);
    EXPECT_EQ(got("r"), (std::vector<int>{30, 31}));
}

TEST_F(ExpressionTest, NodesOfOneFormulaShareNoVariablesAndBadTextIsParsedEachTime)
{
    // The second node's program is the first one's, parsed once; each node still runs it in its own variables.
    testsupport::LogCapture logs;
    const Value keys = Value{{"expression", "n = A * 10; n"}};
    read(graph(Value::array({node("logic.logic.Expression", "x", 0, 0, keys),
                             node("logic.logic.Expression", "y", 0, 100, keys), recorder("r", 500, 300)}),
               Value::array({link("x", 0, "r", 0), link("y", 0, "r", 0)})));
    auto& x = *nodeById<logic::logic::Expression>("x");
    auto& y = *nodeById<logic::logic::Expression>("y");
    // Both nodes log the formula they are given, although the second one takes over the program
    // already parsed.
    EXPECT_EQ(logs.count("NEW EXPR: n = A * 10; n"), 2u);
    send("x", 1, A);
    send("x", 0, EVAL);
    send("y", 2, A);
    send("y", 0, EVAL);
    // Each node reads the n of its own earlier run, 10 and 20, which gives 11 and 21. With shared
    // variables both would see the last n, 20, and send 21.
    x.set_expression("n + 1");
    y.set_expression("n + 1");
    send("x", 0, EVAL);
    send("y", 0, EVAL);
    EXPECT_EQ(got("r"), (std::vector<int>{10, 20, 11, 21}));

    // A text that does not parse is not kept: every node given it reports the error.
    x.set_expression("A * (");
    y.set_expression("A * (");
    ASSERT_TRUE(x.errorMessage);
    EXPECT_EQ(y.errorMessage, x.errorMessage);
    EXPECT_EQ(logs.count("Error message : " + *x.errorMessage), 2u);
}

TEST_F(ExpressionTest, OperandsArePerEntityAndResetsRestoreTheDefaults)
{
    build(Value{{"expression", "A - B"}, {"default0", 1}, {"default1", 2}});
    auto other = place(cls, 2);
    // A second class with global persistence is the counterpart: the general reset puts the first
    // class's operands back to 1 and 2 but leaves the 40 stored here, which only the reset for
    // that entity clears.
    auto keeper = makeClass(6, "Keeper", core::EntityClass::PERSIST_GLOBAL);
    read(graph(Value::array({node("logic.logic.Expression", "x", 0, 0, Value{{"expression", "A"}})}), Value::array()),
         keeper);
    auto kept = place(keeper, 7);
    auto& keptExpr = *nodeById<logic::logic::Expression>("x", keeper);
    keptExpr.evaluate(kept, 40, A);

    send("x", 10, A);
    send("x", 20, A, other);
    send("x", 0, EVAL);
    send("x", 0, EVAL, other);
    EXPECT_EQ(got("r", 1), std::vector<int>{8});
    EXPECT_EQ(got("r", 2), std::vector<int>{18});

    logic::Node::resetAll(false);
    EXPECT_EQ(expr().operandsOf(entity), (logic::logic::Expression::Operands{1, 2}));
    EXPECT_EQ(keptExpr.operandsOf(kept), (logic::logic::Expression::Operands{40, 0}));
    logic::Node::resetAllForEntity(*kept);
    EXPECT_EQ(keptExpr.operandsOf(kept), (logic::logic::Expression::Operands{0, 0}));
}

TEST_F(ExpressionTest, StoredKeysOfTheWrongTypeFallBackAndTheRestIsRead)
{
    // The messages appear while the graph is being read, so the capture has to begin before build.
    testsupport::LogCapture logs;
    build(Value{{"expression", Value::array({"A"})}, {"default0", "7"}, {"default1", Value{{"n", 1}}}, {"tag", 5}});
    EXPECT_FALSE(expr().hasProgram());
    // A numeric text is accepted as an operand, so "7" becomes 7, while an object is refused and
    // leaves 0. The tag is more lenient: the number 5 is taken as the text "5".
    EXPECT_EQ(expr().defaults, (logic::logic::Expression::Operands{7, 0}));
    EXPECT_EQ(expr().get_tag(), "5");
    EXPECT_EQ(logs.count("unable to deserialize property:expression"), 1u);
    EXPECT_EQ(logs.count("unable to deserialize property:default1"), 1u);
}

TEST_F(ExpressionTest, SavedKeysRoundTrip)
{
    build(Value{{"expression", "A + B"}, {"default0", "-3"}, {"default1", 2.7}, {"tag", "sum"}});
    // What is saved is the converted value, not the stored form: the text "-3" returns as the
    // number -3 and 2.7 as 2, so a second round changes nothing more.
    Value saved = expr().data();
    EXPECT_EQ(saved["expression"], "A + B");
    EXPECT_EQ(saved["default0"], -3);
    EXPECT_EQ(saved["default1"], 2);
    EXPECT_EQ(saved["tag"], "sum");
    EXPECT_EQ(expr().get_status(), "A + B");
    EXPECT_EQ(saved["inputCount"], 3);
}

} // namespace
} // namespace logictest
