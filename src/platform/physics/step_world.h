// The Bullet dynamics world the physics steps: Bullet's discrete world with the per-body work
// that does nothing for the game's bodies taken out, and the same results.
//
// Every body of the game is a compound of boxes with its rotation frozen and no damping of
// Bullet's own (the drag law is applied after the step). For such a body Bullet's step still
// damps by a factor of exactly one, works out the same unturned pose three times over (once
// for its bounds, once for swept contacts and once to move it), and sweeps nothing: it only
// sweeps convex shapes, and a compound is not one. Here a body that does not turn has its
// turned-by-nothing orientation worked out by Bullet once and kept while its orientation
// stands, is moved along its velocity directly, and skips the damping and the sweeps that
// cannot happen. A body that turns, has damping, or has a convex shape takes Bullet's own path.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace ot {

class StepWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;

  private:
    // A body's orientation as Bullet last had it, and what Bullet's integration makes of it
    // when the body does not turn (the same orientation, rounded through a quaternion).
    struct Kept {
        const btRigidBody* body = nullptr;
        btMatrix3x3 basis;
        btMatrix3x3 moved;
    };

    // Whether `body` takes the short path: it does not turn, is not damped and is no convex
    // shape (which Bullet would sweep).
    static bool plain(const btRigidBody& body);
    // The orientation Bullet's integration gives the unturned body at `index` of the moving
    // bodies.
    const btMatrix3x3& movedBasis(int index, btScalar timeStep);

    std::vector<Kept> kept_;  // by index in the moving bodies
};

}  // namespace ot
