// CPhysicalEntity's collision response: the impulses against immovable things and between two
// physical entities, and the friction of the contacts and of the vehicles' wheels. Masses, turn
// masses and effective masses that are zero or not finite give no impulse and no push.
#include "world/PhysicalEntity.h"

#include <algorithm>
#include <cmath>

#include "core/Timer.h"
#include "peds/Ped.h"
#include "render/BreakableGlass.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/Object.h"
#include "world/CollisionRules.h"
#include "world/SurfaceAdhesion.h"
#include "world/World.h"

namespace {

// A ped body meets other entities with ten times its weight, and the player's ped meets an
// abandoned or wrecked vehicle as one of this mass.
constexpr float kPedBodyScale = 10.0f;
constexpr float kPlayerMeetsVehicleMass = 2200.0f;
constexpr float kDamagingImpulse = 20.0f;
// A resting object or upside-down vehicle moving slower than this per step does not bounce.
constexpr float kRestingSpeed = 0.0104f;
// The emitter of a burst fire hydrant and the spark particles of metal scraping.
constexpr int32_t kHydrantEmitter = 5;
constexpr ParticleType kSparkParticle = 1;
constexpr int kSparksPerContact = 4;

// A divisor that is positive and finite.
bool IsUsableDivisor(float value)
{
    return value > 0.0f && std::isfinite(value);
}

bool StandsOn(const CEntity* ped, const CEntity* carrier)
{
    return ped->type == ENTITY_TYPE_PED && static_cast<const CPed*>(ped)->m_pStandingOn == carrier;
}

CVector WithoutNormal(const CVector& v, const CVector& n)
{
    return v - n * DotProduct(v, n);
}

// The mass a rigid entity shows along a direction at an arm: 1 / (1/(m s) + |arm x d|^2 / (I s)).
float EffectiveMass(float mass, float turnMass, float scale, const CVector& arm, const CVector& direction)
{
    const float inverse =
        1.0f / (mass * scale) + CrossProduct(arm, direction).MagnitudeSqr() / (turnMass * scale);
    return 1.0f / inverse;
}

// The speeds two bodies part with along the normal after an impact: both move at their common
// speed, each sent back from it by the mean elasticity (none for a body touching something
// static). False when they are already parting.
struct CImpactShares
{
    float onA = 0.0f;  // impulse on A, along the normal
    float onB = 0.0f;  // impulse on B, against the normal
};

bool ShareImpact(float massA, float massB, float speedA, float speedB, float elasticity, bool aTouchesStatic,
                 bool bTouchesStatic, CImpactShares& shares)
{
    if (!IsUsableDivisor(massA) || !IsUsableDivisor(massB))
        return false;
    const float common = (massA * speedA + massB * speedB) / (massA + massB);
    if (!(speedA - common < 0.0f))
        return false;
    const float targetA = aTouchesStatic ? common : common - (speedA - common) * elasticity;
    const float targetB = bTouchesStatic ? common : common - (speedB - common) * elasticity;
    shares.onA = (targetA - speedA) * massA;
    shares.onB = -(targetB - speedB) * massB;
    return std::isfinite(shares.onA) && std::isfinite(shares.onB);
}

// A resting object knocked loose by an impact: a window shatters, anything else wakes; a fire
// hydrant bursts the first time, and every object but the barrels and pumps that vanish later is
// marked knocked.
void KnockLoose(CObject* object, float impulse, const CVector& hitterSpeed, const CVector& point)
{
    if (IsWindowModel(object))
        CBreakableGlass::BreakWindow(object, impulse, hitterSpeed, point, false);
    else
        object->flags.isStatic = false;
    const bool knocked = (object->objectFlags & CObject::kKnockedLoose) != 0;
    if (IsWellKnownModel(object, WKM_FIRE_HYDRANT)) {
        if (!knocked) {
            // A burst hydrant is freed again once the camera is far from it.
            CParticleEmitter::AddSimple(kHydrantEmitter, object->matrix.position - CVector(0.0f, 0.0f, 0.5f), 1);
            object->objectFlags |= CObject::kKnockedLoose;
        }
    } else if (!IsWellKnownModel(object, WKM_BARREL4) && !IsWellKnownModel(object, WKM_PETROLPUMP)) {
        object->objectFlags |= CObject::kKnockedLoose;
    }
}

}  // namespace

CVector CPhysicalEntity::GetPointVelocity(const CVector& point) const
{
    return CrossProduct(turnSpeed + queuedTurn, point) + moveSpeed + queuedMove;
}

// ---- impacts ---------------------------------------------------------------------------------------

bool CPhysicalEntity::ResolveImpactWithStatic(CEntity* other, const CCollisionPoint& point, float& impulse,
                                              CVector& moveChange, CVector& turnChange)
{
    const CVector& n = point.normal;
    if (flags.isPedBody) {
        const float speed = DotProduct(moveSpeed, n);
        if (!(speed < 0.0f) || !IsUsableMass(mass))
            return false;
        // The part of the speed into the surface goes, without a bounce.
        const float j = -speed * mass;
        moveSpeed += n * (j / mass);
        impulse = j;
        return true;
    }

    const CVector arm = point.point - matrix.position;
    const float speed = DotProduct(GetPointVelocity(arm), n);
    if (!(speed < 0.0f) || !IsUsableMass(mass) || !IsUsableMass(turnMass))
        return false;
    float k = -(1.0f + elasticity);
    const float slow = kRestingSpeed * CTimer::timeStep;
    const bool settles = type == ENTITY_TYPE_OBJECT || (IsVehicle(this) && matrix.up.z < -0.3f);
    if (settles && !flags.frictionApplied && std::fabs(moveSpeed.x) < slow && std::fabs(moveSpeed.y) < slow &&
        std::fabs(moveSpeed.z) < 2.0f * slow)
        k = -1.0f;
    const float divisor = 1.0f / mass + CrossProduct(arm, n).MagnitudeSqr() / turnMass;
    if (!IsUsableDivisor(divisor))
        return false;
    const float j = k * speed / divisor;
    impulse = j;

    CVector push = n * (j / mass);
    if (IsVehicle(this)) {
        const bool otherStaticLike = other->type == ENTITY_TYPE_BUILDING ||
                                     static_cast<CPhysicalEntity*>(other)->physicalFlags.isFixed;
        if (!(flags.touchingStatic && (moveSpeed.MagnitudeSqr() > 0.1f || !otherStaticLike)))
            push *= 1.2f;
    }
    moveChange += push;
    turnChange += CrossProduct(arm - Multiply3x3(matrix, centreOfMass), n * j) * (1.0f / turnMass);
    return true;
}

bool CPhysicalEntity::ResolveImpactWithEntity(CPhysicalEntity* other, const CCollisionPoint& point,
                                              float& impulseOnThis, float& impulseOnOther)
{
    CPhysicalEntity* const b = other;
    const CVector& n = point.normal;
    const bool aLinear = flags.isPedBody;
    const bool bLinear = b->flags.isPedBody;
    const bool aFixed = physicalFlags.isFixed;
    const bool bFixed = b->physicalFlags.isFixed;
    if (!IsUsableMass(mass) || (!aLinear && !IsUsableMass(turnMass)))
        return false;

    float scaleA = physicalFlags.heavyInImpacts ? 2.0f : 1.0f;
    if (bLinear)
        scaleA = kPedBodyScale;
    float scaleB = b->physicalFlags.heavyInImpacts ? 2.0f : 1.0f;
    if (aLinear)
        scaleB = kPedBodyScale;
    if (type == ENTITY_TYPE_PED && static_cast<CPed*>(this)->IsPlayer() && IsVehicle(b) &&
        (b->status == 4 || b->status == 5 || flags.touchingStatic))
        scaleB = kPlayerMeetsVehicleMass / b->mass;
    const bool bStandsOnA = StandsOn(b, this);
    const bool aStandsOnB = StandsOn(this, b);

    // ---- against an entity at rest: it takes the impact as something immovable, unless the
    // impulse knocks it loose.
    if (b->flags.isStatic) {
        CObject* object = b->type == ENTITY_TYPE_OBJECT ? static_cast<CObject*>(b) : nullptr;
        if (!aLinear) {
            const CVector arm = point.point - matrix.position;
            const float speed = DotProduct(GetPointVelocity(arm), n);
            if (speed < 0.0f) {
                if (object) {
                    const float k = flags.touchingStatic ? -1.0f : -(1.0f + elasticity);
                    const float divisor = 1.0f / mass + CrossProduct(arm, n).MagnitudeSqr() / turnMass;
                    if (!IsUsableDivisor(divisor))
                        return false;
                    const float j = k * speed / divisor;
                    impulseOnThis = j;
                    impulseOnOther = j;
                    if (object->damageEffect != 0 && j > kDamagingImpulse) {
                        object->TakeCollisionDamage(j);
                        if (!object->flags.usesCollision) {
                            // It broke: the hitter goes on with a little of the impulse taken off.
                            if (!aFixed) {
                                const CVector force = n * (0.2f * j);
                                PushLinear(force);
                                PushAngular(force, arm);
                            }
                            return false;
                        }
                    }
                    if ((j <= object->uprootLimit && !flags.wasStuck) || bFixed) {
                        if (IsWindowModel(object))
                            CBreakableGlass::WindowHitByCollision(object, j);
                        CVector force = n * j;
                        if (IsVehicle(this) && n.z < 0.7f)
                            force.z *= 0.3f;
                        if (!aFixed) {
                            PushLinear(force);
                            if (!(IsVehicle(this) && CWorld::sCollisionPhase))
                                PushAngular(force, arm);
                        }
                        return true;
                    }
                    KnockLoose(object, j, moveSpeed, point.point);
                } else if (!bFixed) {
                    b->flags.isStatic = false;
                }
            }
        } else {
            const float speed = DotProduct(moveSpeed, n);
            if (speed < 0.0f) {
                if (object) {
                    const float j = -speed * mass;
                    impulseOnThis = j;
                    impulseOnOther = j;
                    if (j <= object->uprootLimit) {
                        if (IsWindowModel(object))
                            CBreakableGlass::WindowHitByCollision(object, j);
                        if (!aFixed)
                            moveSpeed += n * ((1.0f + elasticity) * j / mass);
                        return true;
                    }
                    if (IsWindowModel(object))
                        CBreakableGlass::BreakWindow(object, j, moveSpeed, point.point, false);
                    else if (!bFixed)
                        object->flags.isStatic = false;
                } else if (!bFixed) {
                    b->flags.isStatic = false;
                }
                if (bFixed) {
                    const float j = -speed * mass;
                    impulseOnThis = j;
                    impulseOnOther = 0.0f;
                    if (!aFixed)
                        moveSpeed += n * ((1.0f + elasticity) * j / mass);
                    return true;
                }
            }
        }
        if (b->flags.isStatic)
            return false;
        if (!bFixed)
            b->JoinMovingList();
    }

    if (!IsUsableMass(b->mass) || (!bLinear && !IsUsableMass(b->turnMass)))
        return false;
    const float meanElasticity = (elasticity + b->elasticity) * 0.5f;

    // ---- two ped bodies: only this one is pushed.
    if (aLinear && bLinear) {
        const float speedA = DotProduct(moveSpeed, n);
        const float speedB = DotProduct(b->moveSpeed, n);
        const float away = std::min(speedB, 0.0f);
        const float closing = speedA - away;
        if (!(closing < 0.0f))
            return false;
        const float target = flags.touchingStatic ? away : away - closing * meanElasticity;
        const float j = (target - speedA) * mass * scaleA;
        impulseOnThis = j;
        impulseOnOther = 0.0f;
        if (!aFixed)
            PushLinear(n * (j / scaleA));
        return true;
    }

    const CVector armA = point.point - matrix.position;
    const CVector armB = point.point - b->matrix.position;
    const float speedA = DotProduct(aLinear ? moveSpeed : GetPointVelocity(armA), n);
    const float speedB = DotProduct(bLinear ? b->moveSpeed : b->GetPointVelocity(armB), n);
    const float massA = aLinear ? mass * scaleA : EffectiveMass(mass, turnMass, scaleA, armA, n);
    const float massB = bLinear ? b->mass * scaleB : EffectiveMass(b->mass, b->turnMass, scaleB, armB, n);
    CImpactShares shares;
    if (!ShareImpact(massA, massB, speedA, speedB, meanElasticity, flags.touchingStatic, b->flags.touchingStatic,
                     shares))
        return false;
    impulseOnThis = shares.onA;
    impulseOnOther = shares.onB;
    CVector forceA = n * (shares.onA / scaleA);
    CVector forceB = n * (-shares.onB / scaleB);

    // ---- a ped body against a rigid body: neither is pushed into the ground, and a ped riding
    // the other keeps its footing.
    if (aLinear) {
        if (forceA.z < 0.0f)
            forceA.z = 0.0f;
        if (aStandsOnB) {
            forceA.x *= 2.0f;
            forceA.y *= 2.0f;
        }
        if (!aFixed)
            PushLinear(forceA);
        if (!bFixed && !aStandsOnB) {
            b->PushLinear(forceB);
            b->PushAngular(forceB, armB);
        }
        return true;
    }
    if (bLinear) {
        if (!aFixed && !bStandsOnA) {
            if (forceA.z < 0.0f)
                forceA.z = 0.0f;
            PushLinear(forceA);
            PushAngular(forceA, armA);
        }
        if (!bFixed) {
            if (forceB.z < 0.0f) {
                forceB.z = 0.0f;
                if (std::fabs(speedA) < 0.01f) {
                    forceB.x *= 0.5f;
                    forceB.y *= 0.5f;
                }
            }
            if (bStandsOnA) {
                forceB.x *= 2.0f;
                forceB.y *= 2.0f;
            }
            b->PushLinear(forceB);
        }
        return true;
    }

    // ---- two rigid bodies. A vehicle that touches nothing static is pushed harder sideways and
    // less upwards, and in the repeat passes takes part of the push back through its queue.
    CVector turnArmA = armA;
    CVector turnArmB = armB;
    const auto shapeVehiclePush = [](CPhysicalEntity* vehicle, CVector& force, CVector& arm, float normalZ) {
        if (!IsVehicle(vehicle) || vehicle->flags.touchingStatic)
            return;
        force.x *= 1.4f;
        force.y *= 1.4f;
        if (normalZ < 0.7f)
            force.z *= 0.3f;
        if (vehicle->status == 0)
            arm *= 0.8f;
        if (CWorld::sCollisionPhase) {
            vehicle->QueueLinearPush(force * -0.3f);
            vehicle->QueueAngularPush(force * -0.3f, arm);
        }
    };
    shapeVehiclePush(this, forceA, turnArmA, n.z);
    shapeVehiclePush(b, forceB, turnArmB, -n.z);
    if (!aFixed) {
        PushLinear(forceA);
        PushAngular(forceA, turnArmA);
    }
    if (!bFixed) {
        if (b->flags.collisionsResolved) {
            // It already moved this frame: it is stepped back to where it was.
            b->moveSpeed = -b->moveSpeed;
            b->turnSpeed = -b->turnSpeed;
            b->AdvanceRotation();
            b->AdvancePosition();
            b->moveSpeed = -b->moveSpeed;
            b->turnSpeed = -b->turnSpeed;
            b->flags.collisionsResolved = false;
        }
        b->PushLinear(forceB);
        b->PushAngular(forceB, turnArmB);
    }
    return true;
}

// ---- friction --------------------------------------------------------------------------------------

bool CPhysicalEntity::ApplyStaticFriction(float adhesion, const CCollisionPoint& point)
{
    const CVector& n = point.normal;
    if (flags.isPedBody) {
        const CVector sliding = WithoutNormal(moveSpeed, n);
        const float speed = sliding.Magnitude();
        if (!(speed > 0.0f) || !IsUsableMass(mass))
            return false;
        const float f = std::max(-speed, -adhesion * CTimer::timeStep / mass);
        queuedMove.x += f * sliding.x / speed;
        queuedMove.y += f * sliding.y / speed;
        return true;
    }

    const CVector arm = point.point - matrix.position;
    const CVector sliding = WithoutNormal(GetPointVelocity(arm), n);
    const float speed = sliding.Magnitude();
    if (!(speed > 0.0f))
        return false;
    const CVector direction = sliding * (1.0f / speed);
    const float f = std::max(-speed * mass, static_cast<float>(-1.5 * adhesion * CTimer::timeStep));
    const CVector force = direction * f;
    QueueLinearPush(force);
    QueueAngularPush(force, arm);
    // Metal scraping along hard ground throws sparks.
    if (speed > 0.1f && point.surfaceB != 2 && point.surfaceB != 4 && CSurfaceAdhesion::GroupOf(point.surfaceA) == 1) {
        for (int i = 0; i < kSparksPerContact; i++)
            CParticle::Emit(kSparkParticle, point.point, direction * (0.25f * speed));
    }
    return true;
}

bool CPhysicalEntity::ApplyMutualFriction(CPhysicalEntity* other, float adhesion, const CCollisionPoint& point)
{
    CPhysicalEntity* const b = other;
    const bool aLinear = flags.isPedBody;
    const bool bLinear = b->flags.isPedBody;
    if ((aLinear && IsVehicle(b)) || (bLinear && IsVehicle(this)))
        return false;
    const CVector& n = point.normal;
    const CVector armA = point.point - matrix.position;
    const CVector armB = point.point - b->matrix.position;
    const CVector slidingA = WithoutNormal(aLinear ? moveSpeed : GetPointVelocity(armA), n);
    const CVector slidingB = WithoutNormal(bLinear ? b->moveSpeed : b->GetPointVelocity(armB), n);
    const float speedA = slidingA.Magnitude();
    if (!(speedA > 0.0f))
        return false;
    const CVector direction = slidingA * (1.0f / speedA);
    // B's sliding speed along A's direction, so that bodies sliding past each other rub.
    const float speedB = DotProduct(slidingB, direction);
    if (!IsUsableMass(mass) || !IsUsableMass(b->mass) || (!aLinear && !IsUsableMass(turnMass)) ||
        (!bLinear && !IsUsableMass(b->turnMass)))
        return false;
    const float massA = aLinear ? mass : EffectiveMass(mass, turnMass, 1.0f, armA, direction);
    const float massB = bLinear ? b->mass : EffectiveMass(b->mass, b->turnMass, 1.0f, armB, direction);
    if (!IsUsableDivisor(massA) || !IsUsableDivisor(massB))
        return false;
    const float common = (massA * speedA + massB * speedB) / (massA + massB);
    if (!(speedA - common > 0.0f))
        return false;
    const float limit = adhesion * CTimer::timeStep;
    const CVector forceA = direction * std::max((common - speedA) * massA, -limit);
    const CVector forceB = direction * std::min((common - speedB) * massB, limit);
    QueueLinearPush(forceA);
    b->QueueLinearPush(forceB);
    if (!aLinear)
        QueueAngularPush(forceA, armA);
    if (!bLinear)
        b->QueueAngularPush(forceB, armB);
    return true;
}

bool CPhysicalEntity::ApplyFrictionAtPoint(float adhesion, const CVector& direction, const CVector& point,
                                           float ratio, float weight)
{
    if (!(1.0f - ratio > 0.0f))
        return true;
    const float f =
        -(0.008f * mass * 2.0f * adhesion * (1.0f - ratio)) * std::min(CTimer::timeStep, 3.0f) * weight;
    const CVector force = direction * f;
    PushLinear(force);
    PushAngular(force, point);
    return true;
}

bool CPhysicalEntity::ApplyFrictionAtPointMoving(float adhesion, const CVector& direction, const CVector& point,
                                                 const CVector& surfaceSpeed)
{
    const float along = DotProduct(GetPointVelocity(point), direction);
    const float momentum = along * mass;
    if (!IsUsableMass(momentum) || !IsUsableMass(turnMass))
        return true;  // nothing moves along the direction, or no mass to push
    float f = -adhesion * (DotProduct(surfaceSpeed, direction) + along) * 0.5f * mass *
              std::min(CTimer::timeStep, 3.0f) * 0.53f;
    const float limit = std::min(1.0f, turnMass / ((point.MagnitudeSqr() + 1.0f) * 2.0f * mass));
    const float share = std::fabs(f / momentum);
    if (share > limit)
        f = limit * f / share;
    const CVector force = direction * f;
    PushLinear(force);
    PushAngular(force, point);
    return true;
}
