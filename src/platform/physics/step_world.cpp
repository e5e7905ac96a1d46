#include "platform/physics/step_world.h"

namespace ot {

// (The physics never turns on Bullet's additional damping, which would act even at zero
// damping; with both dampings zero Bullet scales the velocities by exactly one.)
bool StepWorld::plain(const btRigidBody& body) {
    return body.getAngularVelocity().isZero() && body.getLinearDamping() == 0 &&
           body.getAngularDamping() == 0 && !body.getCollisionShape()->isConvex();
}

const btMatrix3x3& StepWorld::movedBasis(int index, btScalar timeStep) {
    if (kept_.size() < size_t(m_nonStaticRigidBodies.size()))
        kept_.resize(m_nonStaticRigidBodies.size());
    btRigidBody& body = *m_nonStaticRigidBodies[index];
    Kept& k = kept_[index];
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    if (k.body != &body || !(k.basis == basis)) {
        // Bullet's own integration, for the orientation only: without turning it depends on
        // nothing but the orientation it starts from.
        btTransform moved;
        body.predictIntegratedTransform(timeStep, moved);
        k.body = &body;
        k.basis = basis;
        k.moved = moved.getBasis();
    }
    return k.moved;
}

void StepWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (body.isStaticOrKinematicObject()) continue;
        if (!plain(body)) {
            body.applyDamping(timeStep);
            body.predictIntegratedTransform(timeStep, body.getInterpolationWorldTransform());
            continue;
        }
        // Where it goes without the solver's say: the bounds of the step reach there.
        const btTransform& t = body.getWorldTransform();
        body.getInterpolationWorldTransform() = btTransform(
            movedBasis(i, timeStep), t.getOrigin() + body.getLinearVelocity() * timeStep);
    }
}

void StepWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getCollisionShape()->isConvex())
            createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
        else
            body->setHitFraction(1);  // all Bullet does for a shape it cannot sweep
    }
}

void StepWorld::integrateTransforms(btScalar timeStep) {
    if (m_applySpeculativeContactRestitution) {
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
        return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (!body.isActive() || body.isStaticOrKinematicObject() || !plain(body)) {
            integrateTransformsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
            continue;
        }
        body.setHitFraction(1);
        const btTransform& t = body.getWorldTransform();
        const btTransform moved(movedBasis(i, timeStep),
                                t.getOrigin() + body.getLinearVelocity() * timeStep);
        // What Bullet's move to the new pose keeps, but for the world inertia, which the
        // physics works out afresh before it is next used.
        body.setWorldTransform(moved);
        body.setInterpolationWorldTransform(moved);
        body.setInterpolationLinearVelocity(body.getLinearVelocity());
        body.setInterpolationAngularVelocity(body.getAngularVelocity());
    }
}

}  // namespace ot
