// The emitter's update: the handed time in steps of at most 0.033 s, and in each step the births, the life of
// every particle and the box around all slots.

#include "engine/render/scene/emitter_node.h"

#include "engine/render/math/matrix4.h"
#include "engine/render/math/quaternion.h"
#include "engine/render/scene/particle_random.h"
#include "engine/render/scene/scene_manager.h"

#include <climits>
#include <cmath>

namespace
{

const float kFloatMax = 3.4028235e38f;
// Turns a full angle in degrees into half of it in radians: a spread of 60 gives 0.5236, which is
// 30 degrees to either side.
const float kHalfDegreeInRadians = 0.008726646f;

// The current value of a channel that started at start and reaches start x rate at the end of the life.
float overLife(float start, float rate, float t)
{
    // With start 4 and rate 0.5 the value is 4 at t = 0, 3 at t = 0.5 and 2 at t = 1.
    return start * ((rate - 1.0f) * t + 1.0f);
}

} // namespace

void EmitterNode::afterUpdate()
{
    if (pendingTime == 0.0f)
        return;
    // Time that runs backwards or is not a number would never end the steps below.
    if (!std::isfinite(pendingTime) || pendingTime < 0.0f)
    {
        pendingTime = 0.0f;
        return;
    }
    // The excess is dropped, not saved for the next update.
    if (pendingTime > MAX_UPDATE_SECONDS)
        pendingTime = MAX_UPDATE_SECONDS;
    // Counted in a local because runStep overwrites pendingTime with its own step.
    float remaining = pendingTime;
    for (;;)
    {
        // 0.1 s runs as three full steps and a short one for the rest. The first pass that starts
        // with less than a full step is the last.
        runStep(remaining > STEP_SECONDS ? STEP_SECONDS : remaining);
        if (remaining < STEP_SECONDS)
            break;
        remaining -= STEP_SECONDS;
    }
    pendingTime = 0.0f;
}

void EmitterNode::runStep(float dt)
{
    pendingTime = dt;
    // Starts inside out so that the first slot sets both corners; without slots it stays so.
    BoundingBox box(Vec3(kFloatMax, kFloatMax, kFloatMax), Vec3(-kFloatMax, -kFloatMax, -kFloatMax));
    // Credit gathers only once the delay has run out, and the step that ends the delay adds none.
    // At 10 particles a second a full step adds 0.33, so the first birth comes in the fourth step.
    if (delay > 0.0f)
        delay -= dt;
    else
        emissionCredit += dt * emissionRate;

    for (int i = 0; i < maxCount; ++i)
    {
        const Particle& particle = particles[static_cast<size_t>(i)];
        // Each birth costs one credit, and lower slots are served first. Credit that finds no free
        // slot is kept for later steps.
        if (particle.life <= 0.0f && (particle.respawns < respawnCount || respawnCount < 0) &&
            emissionCredit >= 1.0f)
            bearParticle(i);
        // A newborn lives through this same step. The test also keeps liveParticle from dividing
        // by a maxLife of 0.
        if (particle.life > 0.0f)
            liveParticle(i, dt);
        // Dead and unborn slots count too, with the position they hold.
        const Vec3& p = positions[static_cast<size_t>(i)];
        box.min = Vec3(std::fmin(box.min.x, p.x), std::fmin(box.min.y, p.y), std::fmin(box.min.z, p.z));
        box.max = Vec3(std::fmax(box.max.x, p.x), std::fmax(box.max.y, p.y), std::fmax(box.max.z, p.z));
    }

    // A single slot, or slots in one plane, would give a box without thickness.
    if (box.max.x == box.min.x)
        box.max.x += 0.1f;
    if (box.max.y == box.min.y)
        box.max.y += 0.1f;
    if (box.max.z == box.min.z)
        box.max.z += 0.1f;
    boundingBox = box;
}

void EmitterNode::bearParticle(int slot)
{
    // The generator belongs to the manager, so the order of the draws decides which number each
    // value gets.
    ParticleRandom& rng = manager->particleRandom();
    const size_t i = static_cast<size_t>(slot);
    Particle& particle = particles[i];
    particle.life = particle.maxLife = rng.draw(config.lifeMin, config.lifeMax);

    const float h = spreadAngle * kHalfDegreeInRadians;
    // Drawn in separate statements because C++ leaves the order in which arguments are evaluated
    // open.
    const float d1 = rng.draw(-h, h);
    const float d2 = rng.draw(-h, h);
    const float d3 = rng.draw(-h, h);
    const Matrix4 spread(Quaternion::fromEuler(d3, d2, d1));
    Matrix4 orientation = absolute;
    // Without its translation the matrix only turns and scales the forward axis, -Z; normalizing
    // then removes the scale.
    orientation.m[12] = orientation.m[13] = orientation.m[14] = 0.0f;
    particle.direction = (spread * orientation).rotateVector(Vec3(0.0f, 0.0f, -1.0f)).normalized();

    // A slot without a birth limit could otherwise overflow the counter.
    if (particle.respawns < INT_MAX)
        ++particle.respawns;
    particle.moveVel = rng.draw(config.moveVel.startMin, config.moveVel.startMax);
    particle.rotVel = rng.draw(config.rotVel.startMin, config.rotVel.startMax);
    particle.size = rng.draw(config.size.startMin, config.size.startMax);
    particle.colR = rng.draw(config.colR.startMin, config.colR.startMax);
    particle.colG = rng.draw(config.colG.startMin, config.colG.startMax);
    particle.colB = rng.draw(config.colB.startMin, config.colB.startMax);
    particle.colA = rng.draw(config.colA.startMin, config.colA.startMax);

    const float oz = rng.draw(config.startZMin, config.startZMax);
    const float oy = rng.draw(config.startYMin, config.startYMax);
    const float ox = rng.draw(config.startXMin, config.startXMax);
    // The position is in world space, so a particle already born does not follow the emitter when
    // it moves.
    positions[i] = absolute.getTranslation() + Vec3(ox, oy, oz);
    sizesAndRotations[i * 2] = particle.size;
    sizesAndRotations[i * 2 + 1] = rng.draw(config.startRotMin, config.startRotMax);
    colors[i] = Vec4(particle.colA * particle.colR, particle.colA * particle.colG,
                     particle.colA * particle.colB, particle.colA);

    emissionCredit = std::fmax(emissionCredit - 1.0f, 0.0f);
}

void EmitterNode::liveParticle(int slot, float dt)
{
    const size_t i = static_cast<size_t>(slot);
    Particle& particle = particles[i];
    // The share of life already spent: with 0.5 s left of 2 s, t is 0.75.
    const float t = 1.0f - particle.life / particle.maxLife;
    sizesAndRotations[i * 2] = overLife(particle.size, config.size.endRate, t);
    colors[i] = Vec4(
        overLife(particle.colR, config.colR.endRate, t), overLife(particle.colG, config.colG.endRate, t),
        overLife(particle.colB, config.colB.endRate, t), overLife(particle.colA, config.colA.endRate, t));
    positions[i] += particle.direction * (overLife(particle.moveVel, config.moveVel.endRate, t) * dt);
    // The force acts as an added velocity and is not accumulated, so particles do not gain speed
    // from it.
    positions[i] += Vec3(forceX, forceY, forceZ) * dt;
    sizesAndRotations[i * 2 + 1] += overLife(particle.rotVel, config.rotVel.endRate, t) * dt;
    particle.life -= dt;
    // The dead slot stays in the arrays with size 0 until its next birth.
    if (particle.life <= 0.0f)
        sizesAndRotations[i * 2] = 0.0f;
}
