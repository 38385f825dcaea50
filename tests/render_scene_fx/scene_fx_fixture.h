#pragma once

// The drawing fixture with the particle fixtures (tests/fixtures/particles) loaded as well: flat materials in
// red, green and blue, the particle material of class "Fx", the billboard material, and the pipelines that
// draw the geometry pass and the sorted pass. Emitters come from "Emitter" elements; every particle they bear
// has fixed values, so that no random number is drawn.

#include "drawing_fixture.h"

#include <string>

class EmitterNode;

namespace scene_fx_test
{

using drawing_test::Rgb;

const char* const kRed = "materials\\red.ema";
const char* const kGreen = "materials\\green.ema";
const char* const kBlue = "materials\\blue.ema";
const char* const kParticleMaterial = "materials\\particle.ema";
const char* const kBillboardMaterial = "materials\\billboard.ema";
const char* const kGroundMaterial = "materials\\ground.ema";
const char* const kSpotPipeline = "pipelines\\spots.epi";
const char* const kParticlePipeline = "pipelines\\particles.epi";
const char* const kSortedPipeline = "pipelines\\sorted.epi";

class SceneFxTest : public drawing_test::DrawingTest
{
  protected:
    void SetUp() override;

    // An emitter at (x, y, z) whose maxCount particles are all born in the first step and then stand still:
    // size, colour (r, g, b, alpha 1) and aspect fixed, rotation 0, a life of 100 s.
    NodeHandle addStillEmitter(int maxCount, float x, float y, float z, float size, const char* color,
                               float aspect = 1.0f, const char* material = kParticleMaterial);
    EmitterNode* emitter(NodeHandle handle) const;
    // A camera at the origin looking along -z.
    NodeHandle addFxCamera(const char* pipeline);

    static bool isColor(const Rgb& c, int r, int g, int b) { return c.r == r && c.g == g && c.b == b; }
    // The statistic's value since the last call.
    static float takeStat(int stat);
};

} // namespace scene_fx_test
