// The configuration tables shipped as JSON assets: the bike table "MotoBike" (name,
// description, driving stats and price of each bike) and the traffic rule table
// "ObstacleCarRule" (the stages of the traffic density schedule).
//
// A table name maps to the asset "cfg/<name>.json". The bike table is indexed by the text of
// its rows' "id" and kept for the whole run after its first use; the traffic rules are parsed
// afresh on every request (their one reader keeps what it needs).
//
// Both assets are part of the game, so a fault in them is a fault of the build: a missing or
// unparsable file, a row without a field the game reads, a field of the wrong type or a
// duplicate id throws ConfigError naming the file and the row. The app loads both tables at
// startup, so such a build stops at once with that message.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ot {

// Bad content in a configuration asset; the message names the file and the row.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CfgMgr {
  public:
    static constexpr std::string_view MOTO_BIKE_JSON = "MotoBike";
    static constexpr std::string_view OBSTACLE_CAR_JSON = "ObstacleCarRule";

    // Hashes std::string and std::string_view alike, so lookups need no std::string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    // A table: each row (a JSON object) under the exact text of its "id".
    using Table = std::unordered_map<std::string, nlohmann::json, TextHash, std::equal_to<>>;

    // The instance the game uses, created on first use and kept for the whole run.
    static CfgMgr& getInstance();
    CfgMgr() = default;  // an instance of its own, with an empty cache (tests)
    CfgMgr(const CfgMgr&) = delete;
    CfgMgr& operator=(const CfgMgr&) = delete;

    // Bike table row ID (bike index + 1), or null.
    const nlohmann::json* GetMotoBikeData(int id);
    // The traffic rule table, freshly loaded and parsed.
    nlohmann::json GetObstacleCarData();
    // Row KEY of table TABLENAME, looked up by the plain decimal text of KEY; null if absent.
    const nlohmann::json* GetItemData(std::string_view tableName, int key);
    // Table TABLENAME, built at the first request and cached from then on.
    const Table& GetTable(std::string_view tableName);
    // The parse of the asset "cfg/<FILENAME>.json".
    nlohmann::json GetJsonData(std::string_view fileName);

  private:
    std::unordered_map<std::string, Table, TextHash, std::equal_to<>> cache_;
};

}  // namespace ot
