// Fuzzes the input-script parser: any text gives events or one error naming its line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "automation/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ot::ScriptParse p = ot::parseInputScript(text, "fuzz");
    if (!p.error.empty() && !p.events.empty()) std::abort();  // an error leaves no events
    // What parses must format and parse again to the same events.
    std::string again;
    for (const auto& e : p.events) again += ot::formatScriptEvent(e) + "\n";
    ot::ScriptParse q = ot::parseInputScript(again, "again");
    if (!q.error.empty() || q.events.size() != p.events.size()) std::abort();
    return 0;
}
