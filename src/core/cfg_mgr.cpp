#include "core/cfg_mgr.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/assets.h"

namespace ot {

using nlohmann::json;

namespace {

enum class Kind { Id, Text, Number, WholeNumber };

// A field the game reads, with the values it takes: numbers are finite and within [min, max]
// (above min, when `aboveMin`).
struct Field {
    const char* name;
    Kind kind;
    double min = 0, max = 0;
    bool aboveMin = false;
};

// The fields the game reads from each table, checked when the asset is loaded. The bounds keep
// the bike's forces and the traffic within what the physics and the spawner can take, with room
// to spare for modded bikes (the shipped ones ride at 20 to 36, 105 to 210 and 400 to 480).
struct Schema {
    std::string_view table;
    std::initializer_list<Field> fields;
};

constexpr double kMaxInt = std::numeric_limits<int>::max();

const Schema kSchemas[] = {
    {CfgMgr::MOTO_BIKE_JSON,
     {{"id", Kind::Id},
      {"name", Kind::Text},
      {"desc", Kind::Text},
      {"acceleration", Kind::Number, 0, 1000, true},
      {"maxSpeed", Kind::Number, 0, 1000, true},  // world units a second
      {"sideAcc", Kind::Number, 0, 10000, true},
      {"needMoney", Kind::WholeNumber, 0, kMaxInt}}},
    {CfgMgr::OBSTACLE_CAR_JSON,
     {{"kilometer", Kind::WholeNumber, 0, 1000000},
      // Metres between two cars: the longest car is 12 m, and 500 m ahead hold 25 at most.
      {"refreshtime", Kind::WholeNumber, 20, 1000000},
      {"changeprobability", Kind::Number, 0, 100}}},  // percent
};

std::string assetOf(std::string_view fileName) {
    std::string path = "cfg/";
    path.append(fileName);
    path += ".json";
    return path;
}

bool isInt32(const json& v) {
    // Unsigned has to come first, because is_number_integer is true for unsigned values too. Read
    // as a signed 64-bit number, 18446744073709551615 would turn into -1 and pass. A value written
    // 3.0 is a float and is refused.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
    }
    return false;
}

bool fits(const json& v, Kind kind) {
    switch (kind) {
    case Kind::Id:
        return v.is_string() || v.is_number_integer();
    case Kind::Text:
        return v.is_string();
    case Kind::Number:
        return v.is_number();
    case Kind::WholeNumber:
        return isInt32(v);
    }
    return false;
}

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Id:
        return "a whole number or a text";
    case Kind::Text:
        return "a text";
    case Kind::Number:
        return "a number";
    case Kind::WholeNumber:
        return "a whole number";
    }
    return "";
}

// The text a row is filed under: a text id as written, a number id in plain decimal.
std::string idText(const json& id) {
    // dump would put quotes around a text. The number 3 and the text "3" therefore give the same
    // key.
    return id.is_string() ? id.get<std::string>() : id.dump();
}

// "cfg/MotoBike.json row 3 (id 3)": how messages name a row (counted from 1).
std::string rowName(const std::string& file, std::size_t index, const json& row) {
    std::string name = file + ": row " + std::to_string(index + 1);
    // requireRows also names rows that are not objects; those get the row number alone.
    if (row.is_object()) {
        auto id = row.find("id");
        if (id != row.end() && (id->is_string() || id->is_number_integer()))
            name += " (id " + idText(*id) + ")";
    }
    return name;
}

void requireRows(const json& root, const std::string& file) {
    if (!root.is_array())
        throw ConfigError(file + ": expected an array of rows, found " +
                          std::string(root.type_name()));
    // An empty array passes, and gives a table with no rows.
    for (std::size_t i = 0; i < root.size(); ++i)
        if (!root[i].is_object())
            throw ConfigError(rowName(file, i, root[i]) + ": expected an object, found " +
                              std::string(root[i].type_name()));
}

// "between 0 and 1000" or "above 0 and at most 1000", as a message says it.
std::string rangeText(const Field& f) {
    auto number = [](double v) {
        json j = v;
        if (v == std::floor(v) && std::fabs(v) <= kMaxInt) j = static_cast<long long>(v);
        return j.dump();
    };
    return f.aboveMin ? "above " + number(f.min) + " and at most " + number(f.max)
                      : "between " + number(f.min) + " and " + number(f.max);
}

void check(const json& root, const Schema& schema, const std::string& file) {
    requireRows(root, file);
    if (root.empty()) throw ConfigError(file + ": no rows (the table needs at least one)");
    for (std::size_t i = 0; i < root.size(); ++i) {
        const json& row = root[i];
        for (const Field& f : schema.fields) {
            auto it = row.find(f.name);
            if (it == row.end())
                throw ConfigError(rowName(file, i, row) + ": missing field \"" + f.name + "\"");
            if (!fits(*it, f.kind))
                throw ConfigError(rowName(file, i, row) + ": field \"" + f.name + "\" must be " +
                                  kindName(f.kind) + ", not " + it->dump());
            if (f.kind != Kind::Number && f.kind != Kind::WholeNumber) continue;
            const double v = it->get<double>();
            if (!std::isfinite(v) || (f.aboveMin ? v <= f.min : v < f.min) || v > f.max)
                throw ConfigError(rowName(file, i, row) + ": field \"" + f.name + "\" must be " +
                                  rangeText(f) + ", not " + it->dump());
        }
    }
}

}  // namespace

CfgMgr& CfgMgr::getInstance() {
    static CfgMgr instance;
    return instance;
}

json CfgMgr::GetJsonData(std::string_view fileName) {
    const std::string asset = assetOf(fileName);
    const std::string file = assetPath(asset);
    std::optional<std::string> text = readTextAsset(asset);
    if (!text) throw ConfigError(file + ": missing or unreadable");
    // Gives a blank file its own message instead of a parser's syntax error.
    if (text->find_first_not_of(" \t\r\n") == std::string::npos)
        throw ConfigError(file + ": empty");
    json root;
    try {
        root = json::parse(*text);
    } catch (const json::exception& e) {
        // Syntax errors, and numbers past a double's range (out_of_range), alike.
        throw ConfigError(file + ": not valid JSON: " + e.what());
    }
    for (const Schema& schema : kSchemas)
        if (schema.table == fileName) check(root, schema, file);
    return root;
}

const CfgMgr::Table& CfgMgr::GetTable(std::string_view tableName) {
    if (auto it = cache_.find(tableName); it != cache_.end()) return it->second;

    json root = GetJsonData(tableName);
    const std::string file = assetPath(assetOf(tableName));
    // GetJsonData checks the shape only for tables with a schema, so it is checked here for the
    // others.
    requireRows(root, file);
    Table table;
    std::unordered_map<std::string, std::size_t> firstRow;
    for (std::size_t i = 0; i < root.size(); ++i) {
        json& row = root[i];
        auto id = row.find("id");
        if (id == row.end() || !fits(*id, Kind::Id))
            throw ConfigError(rowName(file, i, row) + ": missing or unusable \"id\"");
        std::string key = idText(*id);
        // Remembers where each id first appeared, since the table does not keep row order. With
        // ids 3 and "3" in rows 1 and 4, the message names row 4 and points back to row 1.
        if (auto [at, fresh] = firstRow.emplace(key, i); !fresh)
            throw ConfigError(rowName(file, i, row) + ": duplicate id " + key + " (row " +
                              std::to_string(at->second + 1) + " has it too)");
        // Both are moved out, so this comes after the error paths that still need the row and key.
        table.emplace(std::move(key), std::move(row));
    }
    // Entries are never erased and an unordered_map keeps its elements in place as it grows, so
    // this reference stays valid as long as the CfgMgr.
    return cache_.emplace(std::string(tableName), std::move(table)).first->second;
}

const json* CfgMgr::GetItemData(std::string_view tableName, int key) {
    const Table& table = GetTable(tableName);
    // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room. It
    // writes no terminator, hence the explicit length below.
    char text[16];
    auto end = std::to_chars(text, text + sizeof text, key).ptr;
    auto it = table.find(std::string_view(text, static_cast<std::size_t>(end - text)));
    // The pointer leads into the cached table; the caller does not own it.
    return it == table.end() ? nullptr : &it->second;
}

const json* CfgMgr::GetMotoBikeData(int id) {
    return GetItemData(MOTO_BIKE_JSON, id);
}

json CfgMgr::GetObstacleCarData() {
    return GetJsonData(OBSTACLE_CAR_JSON);
}

}  // namespace ot
