// Fuzzes the store's recovery path: the recent changes' file as a crash may leave it (any bytes
// at the start of a file of its full size) must give back whole commits or nothing, never a
// crash, a hang or undefined behaviour. The first byte says whether each block the bytes seem
// to hold gets its proper checksum first, so that the entries inside are read too.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/prefs/pref_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    constexpr std::size_t kFileSize = 64 * 1024;  // the file is read only at its full size
    std::string bytes(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kFileSize));
    bytes.resize(kFileSize, '\0');
    if (data[0] & 1) ot::detail::sealRecentChanges(bytes);

    std::map<std::string, ot::PrefEntry> rows, again;
    bool erased = false, erasedAgain = false;
    const int commits = ot::detail::applyRecentChanges(bytes, rows, erased);
    if (commits < 0 || (commits == 0 && (!rows.empty() || erased))) std::abort();
    // The same bytes read the same way again.
    if (ot::detail::applyRecentChanges(bytes, again, erasedAgain) != commits ||
        again.size() != rows.size() || erasedAgain != erased)
        std::abort();
    for (const auto& [key, entry] : rows)
        if (key != entry.key) std::abort();
    return 0;
}
