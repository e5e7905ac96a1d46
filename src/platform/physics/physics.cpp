#include "platform/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "platform/base/log.h"
#include "platform/physics/box_sweep.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/step_world.h"

namespace ot {

namespace {

PhysicsWorld* g_world = nullptr;

// Bullet collision groups: statics never meet statics, kinematic bodies meet dynamic ones only.
constexpr int kGroupDynamic = 1 << 0;
constexpr int kGroupStatic = 1 << 1;
constexpr int kGroupKinematic = 1 << 2;

// What a Bullet object's user index says its user pointer is.
constexpr int kUserStatic = 1;  // a ColliderEntry
constexpr int kUserBody = 2;    // a BodyEntry

constexpr float kTouchSlop = 0.01f;      // solid boxes closer than this (world units) touch
constexpr float kMaxRayLength = 1e5f;    // longer rays are cut here (Bullet works in floats)
constexpr float kMinHalfExtent = 1e-3f;  // thinner boxes are thickened to this

btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// Velocity components kept by a body's freeze flags (1 free, 0 frozen), per world axis.
Vec3 linearFactor(unsigned c) {
    return {c & FreezePositionX ? 0.0f : 1.0f, c & FreezePositionY ? 0.0f : 1.0f,
            c & FreezePositionZ ? 0.0f : 1.0f};
}
Vec3 angularFactor(unsigned c) {
    return {c & FreezeRotationX ? 0.0f : 1.0f, c & FreezeRotationY ? 0.0f : 1.0f,
            c & FreezeRotationZ ? 0.0f : 1.0f};
}

// A box collider's pose: its centre, rotation and half extents in the frame of `frame`'s
// object (scaled by that object's own scale but not moved or turned by it), or in the world
// when `frame` is null. `frame` must be the collider's object or one of its ancestors.
struct BoxPose {
    Vec3 center;
    Quat rotation;
    Vec3 half;
};

// A box's centre, unnormalised rotation and scale, worked up its chain of objects (see
// boxPose); split from the finishing steps so a pose relative to a body can be kept and carried
// on to the world.
struct ChainPose {
    Vec3 p;
    Quat r;
    Vec3 s;
};

ChainPose chainPose(const BoxCollider& c, const SceneObject* frame) {
    ChainPose cp{c.center, identityQuat(), {1, 1, 1}};
    for (const SceneObject* o = &c.sceneObject(); o; o = o->parent()) {
        const Transform& t = o->transform();
        if (o == frame) {
            cp.p = t.localScale() * cp.p;
            cp.s = t.localScale() * cp.s;
            break;
        }
        cp.p = t.localPosition() + t.localRotation() * (t.localScale() * cp.p);
        cp.r = t.localRotation() * cp.r;
        cp.s = t.localScale() * cp.s;
    }
    return cp;
}

// A pose relative to `frame` (its scale applied) carried on to the world.
ChainPose continueChain(ChainPose cp, const SceneObject& frame) {
    const Transform& f = frame.transform();
    cp.p = f.localPosition() + f.localRotation() * cp.p;
    cp.r = f.localRotation() * cp.r;
    for (const SceneObject* o = frame.parent(); o; o = o->parent()) {
        const Transform& t = o->transform();
        cp.p = t.localPosition() + t.localRotation() * (t.localScale() * cp.p);
        cp.r = t.localRotation() * cp.r;
        cp.s = t.localScale() * cp.s;
    }
    return cp;
}

BoxPose finishPose(const BoxCollider& c, const ChainPose& cp) {
    Vec3 half = glm::max(glm::abs(c.size * cp.s) * 0.5f, Vec3(kMinHalfExtent));
    return {cp.p, glm::normalize(cp.r), half};
}

BoxPose boxPose(const BoxCollider& c, const SceneObject* frame) {
    return finishPose(c, chainPose(c, frame));
}

// Whether `o` is `root` or lies below it (a query's caster and its own parts); false for a
// null root.
bool inTreeOf(const SceneObject& o, const SceneObject* root) {
    for (const SceneObject* s = &o; root && s; s = s->parent())
        if (s == root) return true;
    return false;
}

OrientedBox orientedBox(const BoxPose& p) {
    OrientedBox b;
    b.center = p.center;
    b.axis[0] = p.rotation * Vec3(1, 0, 0);
    b.axis[1] = p.rotation * Vec3(0, 1, 0);
    b.axis[2] = p.rotation * Vec3(0, 0, 1);
    b.half = p.half;
    return b;
}

bool nearlyEqual(Vec3 a, Vec3 b, float eps) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(eps)));
}
bool nearlyEqual(Quat a, Quat b, float eps) {
    return std::fabs(glm::dot(a, b)) >= 1.0f - eps;
}

std::unique_ptr<btBoxShape> makeBox(Vec3 half) {
    auto box = std::make_unique<btBoxShape>(toBt(half));
    // Bullet's margin sits inside the box; keep it small against thin boxes.
    float minHalf = std::min({half.x, half.y, half.z});
    box->setMargin(std::min(0.04f, 0.2f * minHalf));
    return box;
}

}  // namespace

// --- bookkeeping -----------------------------------------------------------------------------

struct BodyEntry;

struct ColliderEntry {
    BoxCollider* collider = nullptr;
    uint32_t serial = 0;        // never reused; orders the two sides of a pair
    bool live = true;           // false once removed (the entry waits for the next clean-up)
    bool trigger = false;       // as registered (a flip of isTrigger re-registers it)
    BodyEntry* body = nullptr;  // the body it moves with; null when static

    // Bullet side of a solid box: the shape, and for a static one its own object.
    std::unique_ptr<btBoxShape> shape;
    Vec3 shapeHalf{-1, -1, -1};
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    BoxPose placed{};     // pose given to Bullet (world for statics, body frame for children)
    int childIndex = -1;  // in the body's compound

    // Trigger tests: the box at the end of the step, and its centre at the start.
    OrientedBox box;
    Vec3 reach{0, 0, 0};  // half extents of the world-aligned box around `box`
    Vec3 startCenter{0, 0, 0};
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};  // world bounds swept over the step
    bool hasBox = false;
    // Its pose relative to its body, and what that was worked out from: the stamp of the
    // objects below the body, the body's scale and the box's centre.
    ChainPose rel{};
    uint64_t relStamp = ~uint64_t{0};
    Vec3 relScale{0, 0, 0}, relCenter{0, 0, 0};
    uint32_t relVersion = 0;  // counts the times `rel` was worked out
    // What its place in the body's compound was last checked against (syncChildren).
    uint32_t checkedVersion = ~uint32_t{0};
    Vec3 checkedSize{0, 0, 0}, checkedCom{0, 0, 0};
    // On a body with no parent: the box in the world but for the body's position, and what it
    // was worked out from (the version of `rel`, the body's rotation, the box's size).
    OrientedBox turned{};
    Vec3 turnedReach{0, 0, 0};
    bool turnedValid = false;
    uint32_t turnedVersion = 0;
    Quat turnedBy{1, 0, 0, 0};
    Vec3 turnedSize{0, 0, 0};
    // What the box's pose was worked out from: its transforms' stamp and, for a static one,
    // its fields.
    uint64_t poseStamp = ~uint64_t{0};
    Vec3 poseCenter{0, 0, 0}, poseSize{0, 0, 0};
    Vec3 placedCenter{0, 0, 0}, placedSize{0, 0, 0};  // a body's box, when the body was placed
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    uint32_t serial = 0;
    bool live = true;
    bool shapeDirty = true;  // the compound must be rebuilt before the next step
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    std::vector<ColliderEntry*> colliders;  // attached, solid and trigger
    std::vector<ColliderEntry*> solids;     // in compound child order
    // As built into Bullet.
    Vec3 com{0, 0, 0};
    bool kinematic = false;
    float mass = 0;
    Vec3 preVelocity{0, 0, 0};  // velocity the body entered the step with
    // The stamp of its own and its solid boxes' transforms when its pose last went to Bullet,
    // or ~0 once Bullet has moved it (a step) or rebuilt it; and whether Bullet's bounds of it
    // were refreshed since.
    uint64_t placedStamp = ~uint64_t{0};
    bool boundsCurrent = false;
    // The rotation of its object when last placed, and the orientation Bullet was given for it.
    Quat placedTurn{1, 0, 0, 0};
    btMatrix3x3 placedBasis;
};

namespace {

enum class EventKind : uint8_t {
    TriggerEnter,
    TriggerExit,
    CollisionEnter,
    CollisionStay,
    CollisionExit
};

// One touching collider pair; `a` has the smaller serial.
struct Pair {
    uint64_t key = 0;
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    bool trigger = false;
    uint32_t stamp = 0;         // last step in which it touched
    bool overlapAtEnd = false;  // triggers: still overlapping at the end of that step
    Vec3 firstRelVel{0, 0, 0};  // b's velocity minus a's, at first contact
    Vec3 relVel{0, 0, 0};       // the same, in the last step it touched
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  // from b toward a
    float depth = 0;       // of the deepest point found this step (more negative is deeper)
};

struct Event {
    EventKind kind;
    ColliderEntry* a;
    ColliderEntry* b;
    uint64_t key;
    Vec3 relVel, point, normal;
    int enterIndex = -1;  // for a leave in the same batch as its enter
    bool toA = true, toB = true;
    bool gotA = false, gotB = false;
};

uint64_t pairKey(const ColliderEntry* a, const ColliderEntry* b) {
    return (uint64_t(a->serial) << 32) | b->serial;
}

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(Engine& e, PhysicsWorld& o)
        : engine(e), owner(o), config(poolSizes()), dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, 0, 0));  // set per body before each step
        world.setForceUpdateAllAabbs(false);   // statics are updated when they move
        // Moving boxes' broadphase leaves reach a little ahead along their motion, so a car
        // at speed refits its leaf every few steps instead of every step.
        broadphase.m_prediction = 1.0f;
        pairs.reserve(256);
        fresh.reserve(64);
        events.reserve(256);
        scratch.reserve(32);
    }

    Engine& engine;
    PhysicsWorld& owner;
    // Bullet's pools of contact manifolds and pair algorithms, sized for a busy ride (a few
    // hundred pairs) rather than its default of 4,096 each: 3 MB less, and a pool that runs
    // out falls back to the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world;

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<ColliderEntry*> sweepOrder;  // live colliders by swept lower z bound
    std::vector<ColliderEntry*> sweepAdds;   // registered since the last clean-up
    uint32_t nextSerial = 1;
    uint32_t stepIndex = 0;
    bool structureDirty = false;
    bool anyDead = false;
    uint64_t poseEpoch = 1, queryEpoch = 0;
    // Bumped whenever Bullet's set of objects or a body's compound may have changed outside a
    // pose sync, so the rays' copy of the boxes is taken again.
    uint64_t layout = 0;

    // The solid boxes as Bullet holds them, copied once per pose sync for the rays (see
    // raycast).
    struct RaySolid {
        btVector3 lo, hi;  // world bounds, a touch larger than the box
        btTransform pose;
        btVector3 half;
        ColliderEntry* collider;
    };
    std::vector<RaySolid> raySolids;
    uint64_t rayEpoch = 0, rayLayout = ~uint64_t{0};
    size_t rayStatics = 0;  // raySolids begins with the static boxes
    uint64_t boundsEpoch = 0, boundsLayout = ~uint64_t{0};  // of the last refreshBounds

    std::vector<Pair> pairs;  // touching pairs, sorted by key
    std::vector<Pair> fresh;  // pairs first touching in this step
    std::vector<Event> events;
    bool walking = false;
    size_t walkIndex = 0;
    std::vector<Component*> scratch;

    // --- registration ------------------------------------------------------------------------

    BodyEntry* resolveBody(const ColliderEntry& c) const {
        for (SceneObject* o = &c.collider->sceneObject(); o; o = o->parent())
            for (auto& comp : o->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->physicsHandle) {
                    auto* b = static_cast<BodyEntry*>(rb->physicsHandle);
                    if (b->live) return b;
                }
        return nullptr;
    }

    void attach(ColliderEntry& c, BodyEntry* body) {
        if (c.body == body) return;
        if (BodyEntry* old = c.body) {
            std::erase(old->colliders, &c);
            if (!c.trigger) old->shapeDirty = true;
        }
        c.body = body;
        c.childIndex = -1;
        if (body) {
            body->colliders.push_back(&c);
            if (!c.trigger) body->shapeDirty = true;
        }
        structureDirty = true;
    }

    void addCollider(BoxCollider& collider) {
        auto entry = std::make_unique<ColliderEntry>();
        ColliderEntry& c = *entry;
        c.collider = &collider;
        c.serial = nextSerial++;
        c.trigger = collider.isTrigger;
        collider.physicsHandle = &c;
        colliders.push_back(std::move(entry));
        sweepAdds.push_back(&c);
        attach(c, resolveBody(c));
        structureDirty = true;
    }

    void removeCollider(ColliderEntry& c) {
        c.live = false;
        c.collider->physicsHandle = nullptr;
        if (c.inWorld) {
            world.removeCollisionObject(c.object.get());
            c.inWorld = false;
        }
        // The body keeps the box in its compound until it is rebuilt before the next step;
        // the entry (and its shape) lives until then.
        attach(c, nullptr);
        anyDead = true;
        endPairsOf(c, false);
    }

    void addBody(Rigidbody& rb) {
        auto entry = std::make_unique<BodyEntry>();
        BodyEntry& b = *entry;
        b.rb = &rb;
        b.serial = nextSerial++;
        b.compound = std::make_unique<btCompoundShape>(false, 1);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound.get());
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kUserBody);
        rb.physicsHandle = &b;
        bodies.push_back(std::move(entry));
        // Colliders below it now move with it (unless a nearer body holds them).
        rb.sceneObject().visit(false, [&](SceneObject& o) {
            for (auto& comp : o.components())
                if (auto* col = dynamic_cast<BoxCollider*>(comp.get()); col && col->physicsHandle) {
                    auto& ce = *static_cast<ColliderEntry*>(col->physicsHandle);
                    attach(ce, resolveBody(ce));
                }
            return true;
        });
        structureDirty = true;
    }

    void removeBody(BodyEntry& b) {
        b.live = false;
        b.rb->physicsHandle = nullptr;
        if (b.inWorld) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        // Its colliders fall to the next body up the chain, or become static.
        while (!b.colliders.empty()) {
            ColliderEntry& c = *b.colliders.back();
            attach(c, resolveBody(c));
            if (c.body == &b) break;  // cannot happen: b is no longer live
        }
        anyDead = true;
        structureDirty = true;
    }

    // --- Bullet structure ----------------------------------------------------------------------

    void addStatic(ColliderEntry& c) {
        BoxPose p = boxPose(*c.collider, nullptr);
        if (!c.shape || c.shapeHalf != p.half) {
            c.shape = makeBox(p.half);
            c.shapeHalf = p.half;
        }
        if (!c.object) {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setUserPointer(&c);
            c.object->setUserIndex(kUserStatic);
        }
        c.object->setCollisionShape(c.shape.get());
        c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        c.object->setWorldTransform(btTransform(toBt(p.rotation), toBt(p.center)));
        c.placed = p;
        world.addCollisionObject(c.object.get(), kGroupStatic, kGroupDynamic);
        // Sleeping keeps Bullet from refreshing its bounds every step; moves do it (syncStatic).
        c.object->setActivationState(ISLAND_SLEEPING);
        c.inWorld = true;
    }

    void removeStatic(ColliderEntry& c) {
        if (!c.inWorld) return;
        world.removeCollisionObject(c.object.get());
        c.inWorld = false;
    }

    btTransform bodyFrame(const BodyEntry& b) const {
        const Transform& t = b.rb->transform();
        Quat r = t.rotation();
        return btTransform(toBt(r), toBt(t.position() + r * b.com));
    }

    void applyMass(BodyEntry& b) {
        Rigidbody& rb = *b.rb;
        b.mass = rb.mass;
        if (b.kinematic) {
            b.body->setMassProps(0, btVector3(0, 0, 0));
        } else {
            float m = std::max(rb.mass, 1e-4f);
            btVector3 inertia(0, 0, 0);
            if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(m, inertia);
            b.body->setMassProps(m, inertia);
        }
        b.body->updateInertiaTensor();
    }

    // Rebuilds a body's compound from its solid colliders and puts it (back) in the world.
    void rebuildBody(BodyEntry& b) {
        Rigidbody& rb = *b.rb;
        if (b.inWorld) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        btCompoundShape& compound = *b.compound;
        while (compound.getNumChildShapes() > 0)
            compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
        b.solids.clear();
        b.com = rb.centerOfMass();
        b.kinematic = rb.isKinematic;
        float minExtent = 1e30f;
        for (ColliderEntry* c : b.colliders) {
            if (c->trigger) continue;
            BoxPose p = boxPose(*c->collider, &rb.sceneObject());
            if (!c->shape || c->shapeHalf != p.half) {
                c->shape = makeBox(p.half);
                c->shapeHalf = p.half;
            }
            p.center -= b.com;
            c->placed = p;
            c->checkedVersion = ~uint32_t{0};
            c->childIndex = int(b.solids.size());
            compound.addChildShape(btTransform(toBt(p.rotation), toBt(p.center)), c->shape.get());
            b.solids.push_back(c);
            minExtent = std::min({minExtent, p.half.x, p.half.y, p.half.z});
        }
        applyMass(b);
        btRigidBody& body = *b.body;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setDamping(0, 0);  // the drag law is applied after the step
        btTransform frame = bodyFrame(b);
        body.setWorldTransform(frame);
        body.setInterpolationWorldTransform(frame);
        // Bullet sweeps only convex shapes and every body here is a compound, so these
        // settings sweep nothing: solids meet only where the step's poses overlap (triggers
        // are swept over the step by box_sweep instead, and so are continuous bodies).
        if (!b.solids.empty()) {
            body.setCcdMotionThreshold(minExtent);
            body.setCcdSweptSphereRadius(0.8f * minExtent);
        } else {
            body.setCcdMotionThreshold(0);
        }
        if (b.kinematic)
            world.addRigidBody(&body, kGroupKinematic, kGroupDynamic);
        else
            world.addRigidBody(&body, kGroupDynamic,
                               kGroupDynamic | kGroupStatic | kGroupKinematic);
        body.setActivationState(DISABLE_DEACTIVATION);
        b.inWorld = true;
        b.shapeDirty = false;
        b.placedStamp = ~uint64_t{0};
        b.boundsCurrent = false;
        ++layout;
    }

    // Brings Bullet's membership in line with the registrations and frees removed entries.
    // Trigger flips are looked for at steps only (it walks every collider).
    void prepareStructure(bool takeFlips) {
        if (takeFlips) flipTriggers();
        if (!structureDirty && !anyDead) return;
        ++layout;
        for (auto& c : colliders) {
            if (!c->live) continue;
            bool wantStatic = !c->trigger && !c->body;
            if (wantStatic && !c->inWorld) addStatic(*c);
            if (!wantStatic && c->inWorld) removeStatic(*c);
        }
        for (auto& b : bodies)
            if (b->live && b->shapeDirty) rebuildBody(*b);
        if (anyDead) {
            std::erase_if(sweepOrder, [](ColliderEntry* c) { return !c->live; });
            std::erase_if(sweepAdds, [](ColliderEntry* c) { return !c->live; });
            std::erase_if(colliders,
                          [](const std::unique_ptr<ColliderEntry>& c) { return !c->live; });
            std::erase_if(bodies, [](const std::unique_ptr<BodyEntry>& b) { return !b->live; });
            anyDead = false;
        }
        for (ColliderEntry* c : sweepAdds) sweepOrder.push_back(c);
        sweepAdds.clear();
        structureDirty = false;
    }

    // A collider whose isTrigger changed ends its contacts (both sides hear it, it lives on)
    // and is taken up anew.
    void flipTriggers() {
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderEntry& c = *colliders[i];
            if (!c.live || c.collider->isTrigger == c.trigger) continue;
            BoxCollider& col = *c.collider;
            endPairsOf(c, true);
            removeCollider(c);
            addCollider(col);
        }
    }

    // --- poses -------------------------------------------------------------------------------

    // Moves a static box's Bullet object to where its transform now is.
    void syncStatic(ColliderEntry& c) {
        // Most statics never move: their poses stand until a transform or a field changes.
        const BoxCollider& box = *c.collider;
        const uint64_t stamp = box.transform().chainStamp();
        if (c.hasBox && stamp == c.poseStamp && box.center == c.poseCenter &&
            box.size == c.poseSize)
            return;
        c.poseStamp = stamp;
        c.poseCenter = box.center;
        c.poseSize = box.size;
        BoxPose p = boxPose(box, nullptr);
        c.box = orientedBox(p);
        c.reach = boxAabbHalf(c.box);
        c.startCenter = p.center;
        c.hasBox = true;
        if (!c.inWorld) return;
        if (p.half != c.shapeHalf) {
            removeStatic(c);
            addStatic(c);
            ++layout;
        } else if (p.center != c.placed.center || p.rotation != c.placed.rotation) {
            c.object->setWorldTransform(btTransform(toBt(p.rotation), toBt(p.center)));
            c.placed = p;
            world.updateSingleAabb(c.object.get());
            ++layout;
        }
    }

    // A body's box relative to the body, kept while nothing below the body changes (the body
    // itself moves every step; its boxes seldom move on it).
    const ChainPose& relativePose(ColliderEntry& c, const SceneObject& body) {
        const BoxCollider& box = *c.collider;
        uint64_t stamp = 0;
        for (const SceneObject* o = &box.sceneObject(); o && o != &body; o = o->parent())
            stamp = std::max(stamp, o->transform().changeStamp());
        const Vec3 scale = body.transform().localScale();
        if (stamp != c.relStamp || scale != c.relScale || box.center != c.relCenter) {
            c.rel = chainPose(box, &body);
            ++c.relVersion;
            c.relStamp = stamp;
            c.relScale = scale;
            c.relCenter = box.center;
        }
        return c.rel;
    }

    // A body's box in the world: its pose on the body carried on by the body's.
    BoxPose worldPose(ColliderEntry& c, const SceneObject& body) {
        return finishPose(*c.collider, continueChain(relativePose(c, body), body));
    }

    // The same as an oriented box. A body at the top of its tree that moved without turning
    // (every car, every step) carries its boxes along: only their centres are worked out anew,
    // from the same sums as worldPose's.
    // With `reach`, the half extents of the world-aligned box around it as well.
    OrientedBox worldBox(ColliderEntry& c, const SceneObject& body, Vec3* reach = nullptr) {
        if (body.parent()) {
            const OrientedBox box = orientedBox(worldPose(c, body));
            if (reach) *reach = boxAabbHalf(box);
            return box;
        }
        const ChainPose& rel = relativePose(c, body);
        const Transform& f = body.transform();
        const Quat r = f.localRotation();
        if (!c.turnedValid || c.turnedVersion != c.relVersion || c.turnedBy != r ||
            c.turnedSize != c.collider->size) {
            c.turned = orientedBox(finishPose(*c.collider, {r * rel.p, r * rel.r, rel.s}));
            c.turnedReach = boxAabbHalf(c.turned);
            c.turnedValid = true;
            c.turnedVersion = c.relVersion;
            c.turnedBy = r;
            c.turnedSize = c.collider->size;
        }
        OrientedBox box = c.turned;
        box.center = f.localPosition() + c.turned.center;
        if (reach) *reach = c.turnedReach;
        return box;
    }

    // Follows colliders that moved or resized on their body; false when a rebuild is needed.
    bool syncChildren(BodyEntry& b) {
        btCompoundShape& compound = *b.compound;
        bool moved = false;
        for (ColliderEntry* c : b.solids) {
            const ChainPose& rel = relativePose(*c, b.rb->sceneObject());
            // Nothing it is worked out from has changed since it last passed: it passes again.
            if (c->checkedVersion == c->relVersion && c->checkedSize == c->collider->size &&
                c->checkedCom == b.com)
                continue;
            BoxPose p = finishPose(*c->collider, rel);
            if (!nearlyEqual(p.half, c->shapeHalf, 1e-5f)) return false;
            c->checkedVersion = c->relVersion;
            c->checkedSize = c->collider->size;
            c->checkedCom = b.com;
            p.center -= b.com;
            if (nearlyEqual(p.center, c->placed.center, 1e-5f) &&
                nearlyEqual(p.rotation, c->placed.rotation, 1e-7f))
                continue;
            c->placed = p;
            compound.updateChildTransform(c->childIndex,
                                          btTransform(toBt(p.rotation), toBt(p.center)), false);
            moved = true;
        }
        if (moved) {
            compound.recalculateLocalAabb();
            applyMass(b);
        }
        return true;
    }

    // The latest change stamp of a body's transforms and its solid boxes'.
    static uint64_t placeStamp(const BodyEntry& b) {
        uint64_t stamp = b.rb->transform().chainStamp();
        for (const ColliderEntry* c : b.solids)
            stamp = std::max(stamp, c->collider->transform().chainStamp());
        return stamp;
    }

    // Whether Bullet holds the body just as its objects stand: nothing of it has changed since
    // it was last placed, and no step has moved it since.
    bool stillPlaced(const BodyEntry& b, uint64_t stamp) const {
        const Rigidbody& rb = *b.rb;
        if (b.placedStamp != stamp || b.shapeDirty || rb.centerOfMass() != b.com ||
            rb.isKinematic != b.kinematic || rb.mass != b.mass)
            return false;
        for (const ColliderEntry* c : b.solids)
            if (c->collider->center != c->placedCenter || c->collider->size != c->placedSize)
                return false;
        return true;
    }

    // Checks a body's build against its component and hands Bullet its pose (unless Bullet
    // holds that pose already: most bodies between a frame's rays and the next step).
    void placeBody(BodyEntry& b) {
        const uint64_t stamp = placeStamp(b);
        if (stillPlaced(b, stamp)) return;
        Rigidbody& rb = *b.rb;
        if (b.shapeDirty || rb.centerOfMass() != b.com || rb.isKinematic != b.kinematic ||
            !syncChildren(b))
            rebuildBody(b);
        else if (rb.mass != b.mass)
            applyMass(b);
        btTransform frame = bodyFrame(b);
        b.body->setWorldTransform(frame);
        b.placedTurn = rb.transform().rotation();
        b.placedBasis = frame.getBasis();
        // A kinematic body keeps its last pose as the interpolation one: Bullet takes its
        // velocity from the move between the two.
        if (!b.kinematic) b.body->setInterpolationWorldTransform(frame);
        for (ColliderEntry* c : b.solids) {
            c->placedCenter = c->collider->center;
            c->placedSize = c->collider->size;
        }
        b.placedStamp = placeStamp(b);
        b.boundsCurrent = false;
    }

    // Poses for queries between steps, taken at the first query after a step or a new frame.
    void syncForQueries() {
        prepareStructure(false);
        if (queryEpoch == poseEpoch) return;
        queryEpoch = poseEpoch;
        for (auto& b : bodies)
            if (b->live) placeBody(*b);
        for (auto& c : colliders)
            if (c->live && !c->body && !c->trigger) syncStatic(*c);
    }

    // Bullet's bounds of the bodies as they were placed for queries. Most bodies between steps
    // sit inside their broadphase leaf, which then stays as it is: only the bounds Bullet keeps
    // beside it change (what the bounds query reports), and those are written here directly,
    // worked out as Bullet's own refresh does; the others take Bullet's refresh.
    void refreshBounds() {
        // Bodies are placed once per pose sync, or anew when rebuilt (which moves `layout`).
        if (boundsEpoch == queryEpoch && boundsLayout == layout) return;
        boundsEpoch = queryEpoch;
        boundsLayout = layout;
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        for (auto& b : bodies) {
            if (!b->live || b->boundsCurrent) continue;
            b->boundsCurrent = true;
            btRigidBody& body = *b->body;
            btVector3 lo, hi;
            body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
            lo -= threshold;
            hi += threshold;
            if (world.getDispatchInfo().m_useContinuous && !body.isStaticOrKinematicObject() &&
                !(body.getInterpolationWorldTransform() == body.getWorldTransform())) {
                btVector3 lo2, hi2;
                body.getCollisionShape()->getAabb(body.getInterpolationWorldTransform(), lo2, hi2);
                lo.setMin(lo2 - threshold);
                hi.setMax(hi2 + threshold);
            }
            auto* proxy = static_cast<btDbvtProxy*>(body.getBroadphaseHandle());
            const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
            if (proxy && proxy->stage != btDbvtBroadphase::STAGECOUNT &&
                (hi - lo).length2() < btScalar(1e12) && proxy->leaf->volume.Contain(bounds)) {
                proxy->m_aabbMin = lo;
                proxy->m_aabbMax = hi;
            } else {
                world.updateSingleAabb(&body);
            }
        }
    }

    // --- the step ------------------------------------------------------------------------------

    void step(float dt) {
        ++stepIndex;
        ++poseEpoch;
        prepareStructure(true);

        // Transforms, velocities and forces to Bullet.
        for (auto& bp : bodies) {
            BodyEntry& b = *bp;
            Rigidbody& rb = *b.rb;
            placeBody(b);
            btRigidBody& body = *b.body;
            const Vec3 lf = linearFactor(rb.constraints), af = angularFactor(rb.constraints);
            body.setLinearFactor(toBt(lf));
            body.setAngularFactor(toBt(af));
            if (b.kinematic) {
                b.preVelocity = (toVec(body.getWorldTransform().getOrigin()) -
                                 toVec(body.getInterpolationWorldTransform().getOrigin())) /
                                dt;
            } else {
                body.updateInertiaTensor();
                Vec3 v = rb.velocity() * lf;
                Vec3 w = rb.angularVelocity();
                w += rb.accumulatedAngularAcceleration * dt;
                w += toVec(body.getInvInertiaTensorWorld() * toBt(rb.pendingAngularImpulse));
                w *= af;
                // Bullet's gyroscopic term of a body that enters the step without turning is
                // exactly nothing (every body of the game has its rotation frozen), and it
                // was a sixth of Bullet's step: it is asked for only when the body turns.
                const int gyro = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
                body.setFlags(w == Vec3(0) ? body.getFlags() & ~gyro : body.getFlags() | gyro);
                body.setLinearVelocity(toBt(v));
                body.setAngularVelocity(toBt(w));
                body.setInterpolationLinearVelocity(toBt(v));
                body.setInterpolationAngularVelocity(toBt(w));
                body.setGravity(rb.useGravity ? toBt(owner.gravity) : btVector3(0, 0, 0));
                body.clearForces();
                body.applyCentralForce(toBt(rb.accumulatedForce));
                body.applyTorque(toBt(rb.accumulatedTorque));
                b.preVelocity = v;
            }
            rb.accumulatedForce = rb.accumulatedTorque = rb.accumulatedAngularAcceleration =
                rb.pendingAngularImpulse = Vec3(0);
            // Where its colliders start the step (a kinematic one sweeps from its last pose).
            // (Where the last step left it, unless the game has moved it since.)
            for (ColliderEntry* c : b.colliders) {
                const bool moved =
                    !c->hasBox || c->collider->transform().chainStamp() != c->poseStamp;
                Vec3 start = moved ? worldBox(*c, rb.sceneObject()).center : c->box.center;
                c->startCenter = (b.kinematic && c->hasBox) ? c->box.center : start;
            }
        }
        for (auto& c : colliders)
            if (c->live && !c->body) syncStatic(*c);

        world.stepSimulation(dt, 0, dt);
        for (auto& bp : bodies) {
            bp->placedStamp = ~uint64_t{0};
            bp->boundsCurrent = false;
        }

        // Bullet to transforms, then the drag law.
        for (auto& bp : bodies) {
            BodyEntry& b = *bp;
            Rigidbody& rb = *b.rb;
            if (!b.kinematic) {
                const btTransform& t = b.body->getWorldTransform();
                if (b.body->getAngularVelocity().isZero()) {
                    // It did not turn: keep the rotation exactly as the game set it.
                    Quat r = rb.transform().rotation();
                    const Vec3 offset = r * b.com;
                    const Vec3 at = toVec(t.getOrigin()) - offset;
                    rb.transform().setPosition(at);
                    // When placing it from there gives what Bullet has (the turn as placed, no
                    // rounding on the way back), Bullet holds the body as its objects now
                    // stand: the next placing is spared.
                    if (!b.shapeDirty && !rb.sceneObject().parent() && r == b.placedTurn &&
                        toBt(at + offset) == t.getOrigin() && t.getBasis() == b.placedBasis &&
                        b.body->getInterpolationWorldTransform() == t)
                        b.placedStamp = placeStamp(b);
                } else {
                    Quat r = toQuat(t.getRotation());
                    rb.transform().setPositionAndRotation(toVec(t.getOrigin()) - r * b.com, r);
                }
                rb.setVelocity(toVec(b.body->getLinearVelocity()) /
                               (1.0f + std::max(rb.drag, 0.0f) * dt));
                rb.setAngularVelocity(toVec(b.body->getAngularVelocity()) /
                                      (1.0f + std::max(rb.angularDrag, 0.0f) * dt));
            }
            for (ColliderEntry* c : b.colliders) {
                c->box = worldBox(*c, rb.sceneObject(), &c->reach);
                c->hasBox = true;
                c->poseStamp = c->collider->transform().chainStamp();
            }
        }

        fresh.clear();
        for (auto& bp : bodies)
            if (bp->live && !bp->kinematic && bp->rb->continuousCollision) holdAtFirstFace(*bp);
        findTriggerContacts();
        findSolidContacts();
        buildEvents();
        deliver();
    }

    // A swept body against every solid box it could have met in this step (the step's poses
    // only overlap where it ended up): at the first face it reached after the step began
    // apart from it, the body is held a touch into that face, carried on with the other's
    // motion, and the pair touches in this step. Its velocity stays as it came, so the solver
    // of the next step stops it against the face (and a bounce given in the callback sends it
    // away). The sweep takes the body's boxes a touch smaller than they are: a body held
    // against one box or resting on it then slides on past the seam of the next one along,
    // and boxes it already touched are the solver's.
    void holdAtFirstFace(BodyEntry& b) {
        float first = 2;
        ColliderEntry *mine = nullptr, *theirs = nullptr;
        Vec3 normal{0, 0, 0}, move{0, 0, 0}, otherMove{0, 0, 0};
        for (ColliderEntry* s : b.solids) {
            OrientedBox inner = s->box;
            inner.half = glm::max(inner.half - Vec3(kTouchSlop), inner.half * 0.5f);
            const Vec3 sMove = s->box.center - s->startCenter;
            const Vec3 lo = glm::min(s->box.center, s->startCenter) - s->reach;
            const Vec3 hi = glm::max(s->box.center, s->startCenter) + s->reach;
            for (auto& cp : colliders) {
                ColliderEntry* o = cp.get();
                if (!o->live || o->trigger || o->body == &b || !o->hasBox) continue;
                const Vec3 oMove = o->body ? o->box.center - o->startCenter : Vec3(0);
                const Vec3 oLo = glm::min(o->box.center, o->box.center - oMove) - o->reach;
                const Vec3 oHi = glm::max(o->box.center, o->box.center - oMove) + o->reach;
                if (glm::any(glm::greaterThan(oLo, hi)) || glm::any(glm::greaterThan(lo, oHi)))
                    continue;
                const SweepResult r = sweepBoxes(inner, sMove, o->box, oMove);
                if (!r.touched || !(r.enter > 0) || r.enter >= first) continue;
                first = r.enter;
                mine = s;
                theirs = o;
                normal = r.normal;
                move = sMove;
                otherMove = oMove;
            }
        }
        if (!mine) return;
        Rigidbody& rb = *b.rb;
        rb.transform().setPosition(rb.transform().position() + (1 - first) * (otherMove - move));
        for (ColliderEntry* c : b.colliders) {
            c->box = worldBox(*c, rb.sceneObject(), &c->reach);
            c->poseStamp = c->collider->transform().chainStamp();
        }
        Pair& p = touch(mine, theirs, false);
        const OrientedBox& box = mine->box;
        float reach = 0;
        for (int i = 0; i < 3; ++i) reach += box.half[i] * std::fabs(glm::dot(box.axis[i], normal));
        p.point = box.center - normal * (reach - kTouchSlop);
        p.normal = p.a == mine ? normal : -normal;
        p.depth = -kTouchSlop;
    }

    Vec3 preVelocity(const ColliderEntry& c) const {
        return c.body ? c.body->preVelocity : Vec3(0);
    }

    // Finds (or starts) the record of a pair touching in this step.
    Pair& touch(ColliderEntry* x, ColliderEntry* y, bool trigger) {
        ColliderEntry* a = x->serial < y->serial ? x : y;
        ColliderEntry* b = a == x ? y : x;
        uint64_t key = pairKey(a, b);
        auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                                   [](const Pair& p, uint64_t k) { return p.key < k; });
        Pair* p = nullptr;
        if (it != pairs.end() && it->key == key) {
            p = &*it;
        } else {
            for (Pair& f : fresh)
                if (f.key == key) p = &f;
            if (!p) {
                Pair np;
                np.key = key;
                np.a = a;
                np.b = b;
                np.trigger = trigger;
                np.firstRelVel = preVelocity(*b) - preVelocity(*a);
                np.depth = 1e30f;
                fresh.push_back(np);
                p = &fresh.back();
            }
        }
        if (p->stamp != stepIndex) {
            p->stamp = stepIndex;
            p->relVel = preVelocity(*b) - preVelocity(*a);
            p->depth = 1e30f;
        }
        return *p;
    }

    void findTriggerContacts() {
        // Swept bounds, then an insertion sort along z (the order barely changes per step).
        for (ColliderEntry* c : sweepOrder) {
            const Vec3 h = c->reach;
            c->lo = glm::min(c->box.center, c->startCenter) - h;
            c->hi = glm::max(c->box.center, c->startCenter) + h;
        }
        for (size_t i = 1; i < sweepOrder.size(); ++i) {
            ColliderEntry* c = sweepOrder[i];
            size_t j = i;
            while (j > 0 && sweepOrder[j - 1]->lo.z > c->lo.z) {
                sweepOrder[j] = sweepOrder[j - 1];
                --j;
            }
            sweepOrder[j] = c;
        }
        const size_t n = sweepOrder.size();
        for (size_t i = 0; i < n; ++i) {
            ColliderEntry* a = sweepOrder[i];
            for (size_t j = i + 1; j < n && sweepOrder[j]->lo.z <= a->hi.z; ++j) {
                ColliderEntry* b = sweepOrder[j];
                if (a->trigger == b->trigger || a->body == b->body) continue;  // also static-static
                if (a->lo.x > b->hi.x || b->lo.x > a->hi.x || a->lo.y > b->hi.y ||
                    b->lo.y > a->hi.y)
                    continue;
                SweepResult r = sweepBoxes(a->box, a->box.center - a->startCenter, b->box,
                                           b->box.center - b->startCenter);
                if (!r.touched) continue;
                Pair& p = touch(a, b, true);
                p.overlapAtEnd = r.overlapAtEnd;
            }
        }
    }

    ColliderEntry* colliderOf(const btCollisionObject* o, int childIndex) const {
        if (o->getUserIndex() == kUserStatic)
            return static_cast<ColliderEntry*>(o->getUserPointer());
        if (o->getUserIndex() != kUserBody) return nullptr;
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        if (childIndex >= 0 && childIndex < int(b->solids.size())) return b->solids[childIndex];
        return b->solids.empty() ? nullptr : b->solids[0];
    }

    void findSolidContacts() {
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > kTouchSlop && pt.getAppliedImpulse() <= 0) continue;
                ColliderEntry* c0 = colliderOf(m->getBody0(), pt.m_index0);
                ColliderEntry* c1 = colliderOf(m->getBody1(), pt.m_index1);
                if (!c0 || !c1 || c0 == c1 || !c0->live || !c1->live) continue;
                Pair& p = touch(c0, c1, false);
                if (pt.getDistance() < p.depth) {
                    p.depth = pt.getDistance();
                    p.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                    // Bullet's normal points from body 1 toward body 0.
                    Vec3 n = toVec(pt.m_normalWorldOnB);
                    p.normal = p.a == c0 ? n : -n;
                }
            }
        }
    }

    void pushEvent(EventKind kind, const Pair& p, Vec3 relVel, int enterIndex = -1) {
        Event e{kind, p.a, p.b, p.key, relVel, p.point, p.normal};
        e.enterIndex = enterIndex;
        events.push_back(e);
    }

    void buildEvents() {
        // Pairs that touched before: stay, or leave.
        size_t kept = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            bool touched = p.stamp == stepIndex;
            bool keep;
            if (p.trigger) {
                keep = touched && p.overlapAtEnd;
                if (!keep) pushEvent(EventKind::TriggerExit, p, p.relVel);
            } else {
                keep = touched;
                pushEvent(keep ? EventKind::CollisionStay : EventKind::CollisionExit, p, p.relVel);
            }
            if (keep) pairs[kept++] = p;
        }
        pairs.resize(kept);
        // New pairs: enter (a trigger crossed within the step leaves at once as well).
        std::sort(fresh.begin(), fresh.end(),
                  [](const Pair& x, const Pair& y) { return x.key < y.key; });
        for (Pair& p : fresh) {
            if (p.trigger) {
                int enter = int(events.size());
                pushEvent(EventKind::TriggerEnter, p, p.firstRelVel);
                if (!p.overlapAtEnd) {
                    pushEvent(EventKind::TriggerExit, p, p.relVel, enter);
                    continue;
                }
            } else {
                pushEvent(EventKind::CollisionEnter, p, p.firstRelVel);
            }
            pairs.push_back(p);
        }
        if (!fresh.empty())
            std::sort(pairs.begin(), pairs.end(),
                      [](const Pair& x, const Pair& y) { return x.key < y.key; });
        fresh.clear();
    }

    // Ends every pair of a collider that is going away: the other side gets its leave/end
    // (and, with `bothSides`, the collider's own side too).
    void endPairsOf(ColliderEntry& dead, bool bothSides) {
        size_t kept = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            if (p.a != &dead && p.b != &dead) {
                pairs[kept++] = p;
                continue;
            }
            bool survivorIsA = p.b == &dead;
            // If its enter is still waiting in this walk, the survivor hears nothing at all.
            bool enterPending = false;
            for (size_t k = walking ? walkIndex : events.size(); k < events.size(); ++k) {
                const Event& e = events[k];
                if (e.key == p.key &&
                    (e.kind == EventKind::TriggerEnter || e.kind == EventKind::CollisionEnter) &&
                    !(survivorIsA ? e.gotA : e.gotB))
                    enterPending = true;
            }
            if (enterPending) continue;
            pushEvent(p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, p, p.relVel);
            events.back().toA = survivorIsA || bothSides;
            events.back().toB = !survivorIsA || bothSides;
        }
        pairs.resize(kept);
        if (!walking) deliver();
    }

    // --- delivery ------------------------------------------------------------------------------

    template <class Fn> void callObject(SceneObject& o, Fn& fn) {
        if (!o.alive()) return;
        scratch.clear();
        for (auto& c : o.components())
            if (c && c->alive()) scratch.push_back(c.get());
        for (size_t i = 0; i < scratch.size(); ++i)
            if (scratch[i]->alive()) fn(*scratch[i]);
    }

    // Every component of the collider's object, and of its body's object when that differs.
    template <class Fn> void callSide(ColliderEntry& self, Fn fn) {
        SceneObject& own = self.collider->sceneObject();
        SceneObject* bodyObject =
            self.body && self.body->live ? &self.body->rb->sceneObject() : nullptr;
        callObject(own, fn);
        if (bodyObject && bodyObject != &own) callObject(*bodyObject, fn);
    }

    Collision collisionWith(ColliderEntry& other, Vec3 relVel, Vec3 point, Vec3 normal) {
        Collision c;
        c.collider = other.collider;
        c.sceneObject = &other.collider->sceneObject();
        c.rigidbody = other.body && other.body->live ? other.body->rb : nullptr;
        c.relativeVelocity = relVel;
        c.contactPoint = point;
        c.contactNormal = normal;
        return c;
    }

    // Delivers one side of event `index`, unless that side may not hear it.
    void deliverSide(size_t index, bool sideA) {
        Event e = events[index];  // a copy: callbacks may append events
        ColliderEntry& self = sideA ? *e.a : *e.b;
        ColliderEntry& other = sideA ? *e.b : *e.a;
        if (!(sideA ? e.toA : e.toB) || !self.live) return;
        bool isExit = e.kind == EventKind::TriggerExit || e.kind == EventKind::CollisionExit;
        if (!isExit && !other.live) return;
        if (isExit && e.enterIndex >= 0 &&
            !(sideA ? events[e.enterIndex].gotA : events[e.enterIndex].gotB))
            return;
        (sideA ? events[index].gotA : events[index].gotB) = true;
        Vec3 relVel = sideA ? e.relVel : -e.relVel;
        Vec3 normal = sideA ? e.normal : -e.normal;
        switch (e.kind) {
        case EventKind::TriggerEnter:
            callSide(self, [&](Component& c) { c.onTriggerEnter(*other.collider); });
            break;
        case EventKind::TriggerExit:
            callSide(self, [&](Component& c) { c.onTriggerExit(*other.collider); });
            break;
        case EventKind::CollisionEnter: {
            Collision col = collisionWith(other, relVel, e.point, normal);
            callSide(self, [&](Component& c) { c.onCollisionEnter(col); });
            break;
        }
        case EventKind::CollisionStay: {
            Collision col = collisionWith(other, relVel, e.point, normal);
            callSide(self, [&](Component& c) { c.onCollisionStay(col); });
            break;
        }
        case EventKind::CollisionExit: {
            Collision col = collisionWith(other, relVel, e.point, normal);
            callSide(self, [&](Component& c) { c.onCollisionExit(col); });
            break;
        }
        }
    }

    void deliver() {
        if (walking) return;
        walking = true;
        for (walkIndex = 0; walkIndex < events.size(); ++walkIndex) {
            deliverSide(walkIndex, true);
            deliverSide(walkIndex, false);
        }
        events.clear();
        walking = false;
    }

    // --- rays ----------------------------------------------------------------------------------

    // Every solid is a box, so rays are met in closed form: each box the ray's bounds reach is
    // cut by its three slabs. The boxes are copied from Bullet's objects once per pose sync
    // with their world bounds, and a ray looks at those whose bounds meet its own: the road is
    // long and narrow and the traffic's rays short, so most boxes fail on z alone. (Bullet's
    // general convex cast, and later its tree walk with the bodies' bounds refreshed for it,
    // were most of the cost of the traffic's rays.) Like the general cast, a ray that starts
    // inside a box does not meet it.
    struct BoxRay {
        BoxRay(const SceneObject* ignore, btVector3 from, btVector3 to)
            : ignore(ignore), from(from), delta(to - from) {}
        const SceneObject* ignore;
        btVector3 from, delta;
        float fraction = 1;  // of the nearest hit so far
        ColliderEntry* best = nullptr;
        btVector3 normal{0, 0, 0};

        void cut(const btTransform& t, const btVector3& half, ColliderEntry* c) {
            // The caster's own boxes first: its rays start on them.
            if (!c || !c->live || c->trigger) return;
            if (inTreeOf(c->collider->sceneObject(), ignore)) return;
            // In the box's frame, where it spans -half .. half.
            const btVector3 a = t.invXform(from);
            const btVector3 d = t.getBasis().transpose() * delta;
            float enter = -1, leave = fraction;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                if (d[i] == 0) {
                    if (a[i] < -half[i] || a[i] > half[i]) return;
                    continue;
                }
                float near = (-half[i] - a[i]) / d[i], far = (half[i] - a[i]) / d[i];
                if (near > far) std::swap(near, far);
                if (near > enter) {
                    enter = near;
                    axis = i;
                }
                leave = std::min(leave, far);
                if (enter > leave) return;
            }
            if (axis < 0 || enter < 0 || enter >= fraction) return;  // inside, or no nearer
            fraction = enter;
            best = c;
            btVector3 n{0, 0, 0};
            n[axis] = d[axis] > 0 ? -1 : 1;
            normal = t.getBasis() * n;
        }
    };

    void addRaySolid(const btTransform& t, const btBoxShape& box, ColliderEntry* c) {
        const btVector3 half = box.getHalfExtentsWithMargin();
        const btMatrix3x3& m = t.getBasis();
        // Padded so that rounding never drops a box a ray grazes: the cut decides.
        const btVector3 reach = btVector3(m[0].absolute().dot(half), m[1].absolute().dot(half),
                                          m[2].absolute().dot(half)) +
                                btVector3(0.01f, 0.01f, 0.01f);
        raySolids.push_back({t.getOrigin() - reach, t.getOrigin() + reach, t, half, c});
    }

    // The rays' copy of every solid box in Bullet's world, as it stands: the static boxes
    // first, taken again only when Bullet's objects change or a static box moves (`layout`),
    // then the bodies' boxes, taken at every pose sync.
    void takeRaySolids() {
        if (rayLayout != layout) {
            raySolids.clear();
            const btCollisionObjectArray& objects = world.getCollisionObjectArray();
            for (int k = 0; k < objects.size(); ++k) {
                const btCollisionObject* o = objects[k];
                const btCollisionShape* shape = o->getCollisionShape();
                if (o->getUserIndex() == kUserStatic &&
                    shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
                    addRaySolid(o->getWorldTransform(), static_cast<const btBoxShape&>(*shape),
                                colliderOf(o, -1));
            }
            rayStatics = raySolids.size();
            rayLayout = layout;
        }
        raySolids.resize(rayStatics);
        for (auto& b : bodies) {
            if (!b->live || !b->inWorld) continue;
            const btCollisionObject* o = b->body.get();
            const btTransform& t = o->getWorldTransform();
            const auto& compound = static_cast<const btCompoundShape&>(*o->getCollisionShape());
            for (int i = 0; i < compound.getNumChildShapes(); ++i)
                addRaySolid(t * compound.getChildTransform(i),
                            static_cast<const btBoxShape&>(*compound.getChildShape(i)),
                            colliderOf(o, i));
        }
        rayEpoch = queryEpoch;
    }

    void overlapBounds(Vec3 lo, Vec3 hi, std::vector<OverlapHit>& out, const SceneObject* ignore) {
        out.clear();
        syncForQueries();
        refreshBounds();
        struct Collect : btBroadphaseAabbCallback {
            std::vector<OverlapHit>& out;
            const SceneObject* ignore;
            Collect(std::vector<OverlapHit>& out, const SceneObject* ignore)
                : out(out), ignore(ignore) {}
            bool process(const btBroadphaseProxy* proxy) override {
                const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                OverlapHit hit;
                if (o->getUserIndex() == kUserStatic) {
                    auto* c = static_cast<ColliderEntry*>(o->getUserPointer());
                    if (!c->live || c->trigger) return true;
                    hit.object = &c->collider->sceneObject();
                } else if (o->getUserIndex() == kUserBody) {
                    auto* b = static_cast<BodyEntry*>(o->getUserPointer());
                    if (!b->live || b->solids.empty()) return true;
                    hit.object = &b->rb->sceneObject();
                    hit.body = b->rb;
                } else {
                    return true;
                }
                if (inTreeOf(*hit.object, ignore)) return true;
                hit.lo = toVec(proxy->m_aabbMin);
                hit.hi = toVec(proxy->m_aabbMax);
                out.push_back(hit);
                return true;
            }
        } collect(out, ignore);
        broadphase.aabbTest(toBt(lo), toBt(hi), collect);
    }

    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                 const SceneObject* ignore) {
        float len = glm::length(direction);
        if (!(len > 0.0f) || !(maxDistance > 0.0f)) return false;
        syncForQueries();
        Vec3 dir = direction / len;
        float dist = std::min(maxDistance, kMaxRayLength);
        btVector3 from = toBt(origin), to = toBt(origin + dir * dist);
        // Bullet's bounds are refreshed with the poses all the same: when they are refreshed
        // decides how its tree grows, and so the pairs of the next step and what the bounds
        // query finds.
        refreshBounds();
        if (rayEpoch != queryEpoch || rayLayout != layout) takeRaySolids();
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        BoxRay ray(ignore, from, to);
        for (const RaySolid& s : raySolids)
            if (s.lo.z() <= hi.z() && s.hi.z() >= lo.z() && s.lo.x() <= hi.x() &&
                s.hi.x() >= lo.x() && s.lo.y() <= hi.y() && s.hi.y() >= lo.y())
                ray.cut(s.pose, s.half, s.collider);
        if (!ray.best) return false;
        if (hit) {
            hit->collider = ray.best->collider;
            hit->distance = ray.fraction * dist;
            hit->point = origin + dir * hit->distance;
            hit->normal = glm::normalize(toVec(ray.normal));
        }
        return true;
    }
};

// --- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine, *this)) {
    g_world = this;
    // Components enabled before the world existed join now.
    for (Rigidbody* rb : engine.findObjectsOfType<Rigidbody>())
        if (rb->isActiveAndEnabled() && !rb->physicsHandle) addBody(*rb);
    for (Collider* c : engine.findObjectsOfType<Collider>())
        if (c->isActiveAndEnabled() && !c->physicsHandle) addCollider(*c);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& c : impl_->colliders)
        if (c->live) c->collider->physicsHandle = nullptr;
    for (auto& b : impl_->bodies)
        if (b->live) b->rb->physicsHandle = nullptr;
    // Bullet objects leave the world before they are freed.
    for (auto& b : impl_->bodies)
        if (b->inWorld) impl_->world.removeRigidBody(b->body.get());
    for (auto& c : impl_->colliders)
        if (c->inWorld) impl_->world.removeCollisionObject(c->object.get());
    if (Engine::exists() && &Engine::current() == &impl_->engine) impl_->engine.removeSystem(this);
    if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::current() {
    if (!g_world || !Engine::exists() || &Engine::current() != &g_world->impl_->engine)
        return nullptr;
    return g_world;
}

void PhysicsWorld::physicsStep(float dt) {
    if (dt > 0) impl_->step(dt);
}

void PhysicsWorld::beginFrame() {
    ++impl_->poseEpoch;
}

void PhysicsWorld::sceneUnloading() {
    // The whole scene goes: its contacts end without callbacks into objects being torn down.
    Scene* keep = &impl_->engine.persistentScene();
    std::erase_if(impl_->pairs, [keep](const Pair& p) {
        return p.a->collider->sceneObject().scene() != keep ||
               p.b->collider->sceneObject().scene() != keep;
    });
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                           const SceneObject* ignore) const {
    return impl_->raycast(origin, direction, maxDistance, hit, ignore);
}

void PhysicsWorld::overlapBounds(Vec3 lo, Vec3 hi, std::vector<OverlapHit>& out,
                                 const SceneObject* ignore) const {
    impl_->overlapBounds(lo, hi, out, ignore);
}

Rigidbody* PhysicsWorld::attachedBody(const Collider& collider) const {
    auto* c = static_cast<const ColliderEntry*>(collider.physicsHandle);
    return c && c->body && c->body->live ? c->body->rb : nullptr;
}

size_t PhysicsWorld::bodyCount() const {
    return std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                         [](auto& b) { return b->live; });
}

size_t PhysicsWorld::colliderCount() const {
    return std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                         [](auto& c) { return c->live; });
}

size_t PhysicsWorld::touchingPairCount() const {
    return impl_->pairs.size();
}

void PhysicsWorld::addCollider(Collider& c) {
    auto* box = dynamic_cast<BoxCollider*>(&c);
    if (!box) {
        logWarning("physics: only box colliders are supported; \"" + c.sceneObject().name() +
                   "\" has another kind");
        return;
    }
    if (!c.physicsHandle) impl_->addCollider(*box);
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (auto* e = static_cast<ColliderEntry*>(c.physicsHandle)) impl_->removeCollider(*e);
}

void PhysicsWorld::addBody(Rigidbody& b) {
    if (!b.physicsHandle) impl_->addBody(b);
}

void PhysicsWorld::removeBody(Rigidbody& b) {
    if (auto* e = static_cast<BodyEntry*>(b.physicsHandle)) impl_->removeBody(*e);
}

namespace Physics {
bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
             const SceneObject* ignore) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w && w->raycast(origin, direction, maxDistance, hit, ignore);
}
void overlapBounds(Vec3 lo, Vec3 hi, std::vector<OverlapHit>& out, const SceneObject* ignore) {
    out.clear();
    if (PhysicsWorld* w = PhysicsWorld::current()) w->overlapBounds(lo, hi, out, ignore);
}
}  // namespace Physics

}  // namespace ot
