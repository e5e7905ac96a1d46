// Road streaming and clean-up: the shared index cycle, pieces placed after the current one,
// removal by distance behind the bike and by timer, the lamp flasher and the lighting copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "world/destroy_by_distance.h"
#include "world/level_root.h"
#include "world/light_flasher.h"
#include "world/lightmap_base.h"
#include "world/lightmap_prefab.h"
#include "world/next_trigger.h"
#include "world/road_manager.h"
#include "world/spawn_point.h"
#include "world/timed_object_destroyer.h"
#include "world/traffic_car.h"
#include "world_rig.h"

namespace ot::test {
namespace {

// Length of a piece along z, and so the gap the tests expect between the piece entered and the one
// added.
constexpr float kPieceLength = 100;

// Only the bounds are filled in, with no vertices. A centre at z = 50 with a half-length of 50
// gives the span from 0 to 100, so the piece's origin is at its near end and the next origin
// belongs exactly 100 further on.
MeshPtr pieceMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->bounds.center = {0, 0, kPieceLength / 2};
    mesh->bounds.extents = {6, 0.1f, kPieceLength / 2};
    return mesh;
}

// Road pieces "A", "B", "C": a main mesh spanning [0, 100] along z, a trigger and a vehicles
// group; every piece lists the same names.
struct RoadRig : WorldRig {
    RoadManager* manager = nullptr;
    // Filled by the templates alone. The piece from firstPiece() is built directly and never
    // appears here, so the list holds just what the triggers added.
    std::vector<std::string> created;  // template names in creation order

    // Each template keeps its own copy of the name and the list, but also the rig's address, so a
    // rig must stay where it was constructed for as long as its engine may create pieces.
    explicit RoadRig(std::vector<std::string> names = {"A", "B", "C"}) {
        for (const std::string& name : names)
            engine.registerTemplate(name, [this, name, names](Engine& e) -> SceneObject& {
                created.push_back(name);
                return buildPiece(e, name, names);
            });
        engine.buildBatch(
            [&] { manager = &engine.createObject("RoadManager").addComponent<RoadManager>(); });
    }

    // Shared by the templates and firstPiece(), so an added piece has the same trigger, list and
    // vehicles group as the one that started the road. The piece is its own root, and the vehicles
    // group is its child.
    SceneObject& buildPiece(Engine& e, const std::string& name,
                            const std::vector<std::string>& names) {
        SceneObject& piece = e.createObject(name);
        piece.addComponent<MeshRenderer>().mesh = pieceMesh();
        auto& box = piece.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {12, 4, 2};
        auto& trigger = piece.addComponent<NextTrigger>();
        trigger.roadPrefabs = names;
        trigger.root = &piece;
        trigger.vehicles = &e.createObject("Vehicles", &piece.transform());
        return piece;
    }

    // Named "Scene" so that a search for "A", "B" or "C" can find only added pieces. It lists all
    // three names whatever the rig was given; a test that wants another list replaces roadPrefabs
    // before the first step.
    NextTrigger& firstPiece(float z = 0) {
        SceneObject* piece = nullptr;
        engine.buildBatch([&] {
            piece = &buildPiece(engine, "Scene", {"A", "B", "C"});
            piece->transform().setPosition({0, 0, z});
        });
        return *piece->getComponent<NextTrigger>();
    }
    // Adds the box on first use and returns the same one afterwards, so a test can call this for
    // every entry without piling colliders on the bike.
    Collider& bikeCollider() {
        if (auto* c = bike->getComponent<BoxCollider>()) return *c;
        BoxCollider* c = nullptr;
        engine.buildBatch([&] { c = &bike->addComponent<BoxCollider>(); });
        return *c;
    }
};

// The index moves on before a name is picked: from 0 the first piece is names[1], "B", and from 2
// it wraps to 0, "A". With a single name it wraps to 0 each time.
TEST(NextTrigger, SharedIndexCyclesThroughTheNames) {
    struct Case {
        std::vector<std::string> names;
        int startIndex;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {{"A", "B", "C"}, 0, {"B", "C", "A", "B"}},
        {{"A", "B", "C"}, 2, {"A", "B", "C", "A"}},
        {{"A"}, 0, {"A", "A", "A"}},
    };
    for (const Case& c : cases) {
        RoadRig rig(c.names);
        rig.manager->roadIndex = c.startIndex;
        NextTrigger& trigger = rig.firstPiece();
        // Needed for the one-name case: with the three names from firstPiece() the index would
        // reach "B", which that rig never registered.
        trigger.roadPrefabs = c.names;
        rig.step();
        // The handler is called directly, without any overlap in the physics, so each call counts
        // as a fresh entry.
        for (size_t i = 0; i < c.loaded.size(); ++i) trigger.onTriggerEnter(rig.bikeCollider());
        EXPECT_EQ(rig.created, c.loaded) << c.names.size() << " names from " << c.startIndex;
    }
}

// The new position comes from the piece that was entered, not from the last one added: two entries
// into the piece at z = 40 put both "B" and "C" at 140. Neither has a parent, so they do not
// depend on the old piece's lifetime.
TEST(NextTrigger, EachEntryAddsAPieceAfterTheCurrentOne) {
    RoadRig rig;
    NextTrigger& trigger = rig.firstPiece(40);
    rig.step();
    trigger.onTriggerEnter(rig.bikeCollider());
    trigger.onTriggerEnter(rig.bikeCollider());
    ASSERT_EQ(rig.created.size(), 2u);
    for (const char* name : {"B", "C"}) {
        SceneObject* piece = rig.engine.find(name);
        ASSERT_TRUE(piece) << name;
        EXPECT_FLOAT_EQ(piece->transform().position().z, 40 + kPieceLength) << name;
        EXPECT_EQ(piece->transform().parent(), nullptr);
    }
}

// A collider that is not the bike's must leave the shared index alone too, or passing traffic
// would skip names in the cycle.
TEST(NextTrigger, OnlyTheBikeAddsPieces) {
    RoadRig rig;
    NextTrigger& trigger = rig.firstPiece();
    SceneObject& car = rig.wall("Car", {0, 0, 500}, {2, 2, 4}, "Traffic Car");
    rig.step();
    trigger.onTriggerEnter(*car.getComponent<BoxCollider>());
    EXPECT_TRUE(rig.created.empty());
    EXPECT_EQ(rig.manager->roadIndex, 0);
}

// Goes through the physics step instead of calling the handler. The rider stops at z = 118, short
// of the trigger of the added piece at z = 150, so a second piece could come only from counting
// one pass twice.
TEST(NextTrigger, BikeRidingThroughTheTriggerAddsOnePiece) {
    RoadRig rig;
    rig.firstPiece(50);
    SceneObject* rider = nullptr;
    rig.engine.buildBatch([&] {
        rider = &rig.engine.createObject("Rider");
        rider->setTag("Player");
        auto& body = rider->addComponent<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        rider->addComponent<BoxCollider>().size = {0.6f, 1.2f, 2};
    });
    for (int i = 0; i < 60; ++i) {  // 2 units a step, through the trigger at z = 50
        rider->transform().setPosition({0, 0, 2.0f * static_cast<float>(i)});
        rig.step();
    }
    EXPECT_EQ(rig.created, std::vector<std::string>{"B"});
}

// The index goes from 0 to 1 and finds "Missing", which has no template; the next entry goes to 2
// and adds "C". A bad name costs its own turn and does not stall the cycle.
TEST(NextTrigger, UnknownNameAddsNothingButTheIndexMovesOn) {
    RoadRig rig;
    NextTrigger& trigger = rig.firstPiece();
    trigger.roadPrefabs = {"A", "Missing", "C"};
    rig.step();
    trigger.onTriggerEnter(rig.bikeCollider());
    EXPECT_TRUE(rig.created.empty());
    EXPECT_EQ(rig.manager->roadIndex, 1);
    trigger.onTriggerEnter(rig.bikeCollider());
    EXPECT_EQ(rig.created, std::vector<std::string>{"C"});
}

TEST(NextTrigger, EmptyListEndsTheRoad) {
    RoadRig rig;
    NextTrigger& trigger = rig.firstPiece();
    trigger.roadPrefabs.clear();
    rig.step();
    trigger.onTriggerEnter(rig.bikeCollider());
    EXPECT_TRUE(rig.created.empty());
    EXPECT_EQ(rig.manager->roadIndex, 0);
}

// The two cars differ in where they hang: "Parked" is a child of the piece and outlives the group,
// while "InGroup" is inside the vehicles group and goes with it.
TEST(NextTrigger, StartRemovesTheVehiclesGroupAndSetsThePiecesCarsGoingAfterTheDelay) {
    RoadRig rig;
    NextTrigger& trigger = rig.firstPiece();
    // Taken before the first step, because the trigger's own reference is empty once the group is
    // removed.
    SceneObject* group = trigger.vehicles.get();
    TrafficCar* parked = nullptr;
    TrafficCar* grouped = nullptr;
    rig.engine.buildBatch([&] {
        SceneObject& a = rig.engine.createObject("Parked", &trigger.transform());
        parked = &a.addComponent<TrafficCar>();
        parked->isActive = false;
        SceneObject& b = rig.engine.createObject("InGroup", &group->transform());
        grouped = &b.addComponent<TrafficCar>();
    });
    // A Ref turns false when its object is destroyed, so it can be tested afterwards, which the
    // raw pointer cannot.
    Ref<TrafficCar> groupedRef = grouped;
    rig.step();
    EXPECT_FALSE(trigger.vehicles) << "removed at once";
    EXPECT_FALSE(groupedRef);
    // The two waits bracket the delay: still parked after about 0.9 s, going after about 1.1 s.
    rig.stepSeconds(0.9f);
    EXPECT_FALSE(parked->isActive);
    rig.stepSeconds(0.2f);
    EXPECT_TRUE(parked->isActive);
}

// --- DestroyByDistance ----------------------------------------------------------------------

TEST(DestroyByDistance, RemovesAtTheNextCheckOnceFarEnoughBehind) {
    struct Case {
        float bikeZ;  // the object sits at z = 0
        bool goneAfterFirstCheck;
    };
    // The distance is signed, bike z minus object z, and the limit itself counts: 300 removes,
    // 299.5 does not. At -1000 the object is far away but ahead, so it stays.
    const Case cases[] = {
        {300, true},      // exactly distanceToDestroy behind
        {299.5f, false},  // just short of it
        {-1000, false},   // far ahead of the bike
    };
    for (const Case& c : cases) {
        WorldRig rig;
        rig.moveBikeTo(c.bikeZ);
        SceneObject* thing = nullptr;
        rig.engine.buildBatch([&] {
            thing = &rig.engine.createObject("Thing");
            thing->addComponent<DestroyByDistance>();
        });
        Ref<SceneObject> ref = thing;
        // The three waits fall just after the start, just before the first check at 1 s and just
        // after it, so exactly one check has run by the end.
        rig.step();
        EXPECT_TRUE(ref) << c.bikeZ << ": never before the first wait";
        rig.stepSeconds(0.9f);
        EXPECT_TRUE(ref) << c.bikeZ;
        rig.stepSeconds(0.2f);
        EXPECT_EQ(!ref, c.goneAfterFirstCheck) << c.bikeZ;
    }
}

// The order is measure, wait, check. The check at 1 s still sees the 0 measured at the start, so
// the object survives and 400 is measured; the check at 2 s acts on that and removes it.
TEST(DestroyByDistance, MeasuresBeforeTheWait) {
    WorldRig rig;
    SceneObject* thing = nullptr;
    rig.engine.buildBatch([&] {
        thing = &rig.engine.createObject("Thing");
        thing->addComponent<DestroyByDistance>();
    });
    Ref<SceneObject> ref = thing;
    rig.step();  // first measure: 0
    rig.moveBikeTo(400);
    rig.stepSeconds(1.1f);  // second measure: 400
    EXPECT_TRUE(ref) << "the check acts on the measure taken before its wait";
    EXPECT_FLOAT_EQ(thing->getComponent<DestroyByDistance>()->distance, 400);
    rig.stepSeconds(1.0f);
    EXPECT_FALSE(ref);
}

// Sampled at about 1.9 s and 2.1 s, on either side of the lifetime of 2 s.
TEST(TimedObjectDestroyer, RemovesAfterItsLifeTime) {
    WorldRig rig;
    SceneObject* spark = nullptr;
    rig.engine.buildBatch([&] {
        spark = &rig.engine.createObject("Spark");
        spark->addComponent<TimedObjectDestroyer>().lifeTime = 2;
    });
    Ref<SceneObject> ref = spark;
    rig.step();
    rig.stepSeconds(1.9f);
    EXPECT_TRUE(ref);
    rig.stepSeconds(0.2f);
    EXPECT_FALSE(ref);
}

// --- scenery --------------------------------------------------------------------------------

struct FlasherRig : WorldRig {
    Light* a = nullptr;
    Light* b = nullptr;
    SceneObject* lamp = nullptr;
    // Kept apart from construction so that a test can load another scene first and have the lamp
    // built in it.
    void build() {
        engine.buildBatch([&] {
            lamp = &engine.createObject("Lamp");
            a = &engine.createObject("A", &lamp->transform()).addComponent<Light>();
            b = &engine.createObject("B", &lamp->transform()).addComponent<Light>();
            auto& flasher = lamp->addComponent<LightFlasher>();
            flasher.t1 = 0.3f;
            flasher.t2 = 0.5f;
            flasher.l1 = a;
            flasher.l2 = b;
        });
    }
};

// With t1 = 0.3 and t2 = 0.5, l1 lights at 0.3 s, l2 at 0.8 s and l1 again at 1.1 s. The samples
// at about 0.4, 0.9 and 1.2 s each fall roughly 0.1 s after a change, which leaves room for the
// length of a step.
TEST(LightFlasher, LightsTakeTurns) {
    FlasherRig rig;
    rig.build();
    rig.step();
    rig.stepSeconds(0.4f);  // after t1: l1 on
    EXPECT_EQ(rig.a->intensity, 1);
    EXPECT_EQ(rig.b->intensity, 0);
    rig.stepSeconds(0.5f);  // after t2: l2 on
    EXPECT_EQ(rig.a->intensity, 0);
    EXPECT_EQ(rig.b->intensity, 1);
    rig.stepSeconds(0.3f);  // t1 again
    EXPECT_EQ(rig.a->intensity, 1);
}

// The garage must be the active scene before the lamp is built, since the first step already
// decides whether the lamp stays.
TEST(LightFlasher, RemovesItselfInTheGarage) {
    FlasherRig rig;
    rig.engine.registerScene("Garage", [](Engine&) {});
    rig.engine.loadSceneNow("Garage");
    rig.build();
    Ref<SceneObject> lamp = rig.lamp;
    rig.step();
    EXPECT_FALSE(lamp);
}

// Renderers are paired by their position in the hierarchy, between the pieces whose ids match. The
// twin's scales are 0.5, 0.6 and 0.7, all different, so a wrong order shows.
TEST(LightmapPrefab, CopiesTheSceneTwinsLightingInHierarchyOrder) {
    WorldRig rig;
    auto piece = [&](const char* name, int renderers) {
        SceneObject& root = rig.engine.createObject(name);
        for (int i = 0; i < renderers; ++i)
            rig.engine.createObject("Part", &root.transform()).addComponent<MeshRenderer>();
        return &root;
    };
    SceneObject* twin = nullptr;
    SceneObject* other = nullptr;
    SceneObject* created = nullptr;
    SceneObject* small = nullptr;
    rig.engine.buildBatch([&] {
        twin = piece("Twin", 3);
        twin->addComponent<LightmapBase>().lightmapId = 4;
        other = piece("Other", 3);
        other->addComponent<LightmapBase>().lightmapId = 5;
        auto renderers = twin->getComponentsInChildren<MeshRenderer>();
        for (size_t i = 0; i < renderers.size(); ++i) {
            renderers[i]->lightingScale = 0.5f + 0.1f * static_cast<float>(i);
            renderers[i]->tint = {1, 0.8f, 0.6f, 1};
        }
        // A decoy with another id: a scale of 9 in the results would mean the id was ignored.
        for (MeshRenderer* r : other->getComponentsInChildren<MeshRenderer>()) r->lightingScale = 9;
        created = piece("Created", 3);
        created->addComponent<LightmapPrefab>().lightmapID = 4;
        small = piece("Small", 2);  // fewer renderers than its twin
        small->addComponent<LightmapPrefab>().lightmapID = 4;
    });
    rig.step();
    auto got = created->getComponentsInChildren<MeshRenderer>();
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i]->lightingScale, 0.5f + 0.1f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(got[i]->tint.y, 0.8f);
    }
    // With two renderers against the twin's three, the pairs that exist are still copied: the
    // second gets 0.6 and the twin's 0.7 goes unused.
    auto few = small->getComponentsInChildren<MeshRenderer>();
    EXPECT_FLOAT_EQ(few[1]->lightingScale, 0.6f);
}

// --- level start ----------------------------------------------------------------------------

TEST(LevelRoot, CreatesTheSpawnPointWhichCreatesTheChosenBike) {
    WorldRig rig;
    prefs().setInt("CurrentBike", 1);
    rig.engine.registerTemplate("SpawnPoint", [](Engine& e) -> SceneObject& {
        SceneObject& point = e.createObject("SpawnPoint");
        point.transform().setPosition({0, 0.43f, 12});
        point.addComponent<SpawnPoint>().cars = {"Slow", "Fast"};
        return point;
    });
    for (const char* name : {"Slow", "Fast"})
        rig.engine.registerTemplate(
            name, [name](Engine& e) -> SceneObject& { return e.createObject(name); });
    rig.engine.buildBatch([&] {
        auto& root = rig.engine.createObject("LevelRoot").addComponent<LevelRoot>();
        root.gameRootUI = "RaceInterface";  // not registered: skipped
        root.spawnPoint = "SpawnPoint";
    });
    rig.step();
    ASSERT_TRUE(rig.engine.find("SpawnPoint"));
    SceneObject* fast = rig.engine.find("Fast");
    ASSERT_TRUE(fast);
    EXPECT_FALSE(rig.engine.find("Slow"));
    // The bike's own template sets no position, so z = 12 can only have come from the spawn point.
    EXPECT_FLOAT_EQ(fast->transform().position().z, 12) << "at the spawn point's stored pose";
}

}  // namespace
}  // namespace ot::test
