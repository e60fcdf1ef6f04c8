// Any text as a formula: parsing and running may only ever end in a value or a platform::runtime::Error.
// Anything else escaping (another exception, a crash, a sanitizer report, a hang) is a finding.

#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/script/Conversion.h"
#include "platform/script/Interp.h"
#include "platform/script/Parser.h"
#include "platform/script/StdLib.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::script;
    static bool quiet = [] {
        platform::runtime::Log::setSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    std::string_view text(reinterpret_cast<const char*>(data), size);
    Program program;
    try {
        program = Parser().parseString(text);
    } catch (const platform::runtime::Error&) {
        return 0;
    }
    // Two runs on one interpreter, as two entities of one class would: the second sees what the first assigned.
    Interp interp;
    for (int run = 0; run < 2; ++run) {
        auto& vars = interp.variables();
        vars["Math"] = StdLib::mathNamespace();
        vars["Std"] = StdLib::stdNamespace();
        vars["A"] = vars["a"] = Value::fromInt(run == 0 ? 7 : -2147483647 - 1);
        vars["B"] = vars["b"] = Value::fromInt(run == 0 ? 0 : -1);
        try {
            Value value = interp.execute(program);
            (void)value.toText();
            (void)Conversion::resultToInt(value);
        } catch (const platform::runtime::Error&) {
        }
    }
    return 0;
}
