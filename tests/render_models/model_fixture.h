#pragma once

// Resources loaded from files the model writer builds, and the puppet: a Model with two Joints ("root" at the
// origin, "arm" one unit up) and one Mesh "body" over a single triangle, whose first two corners follow the
// arm and whose third is shared half and half by both joints. Its animation "wave" has ten frames in which
// the arm moves f units along x and turns f x 10 degrees about z.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/scene_manager.h"
#include "render_api/render_core_fixture.h"
#include "tools/model_writer/model_writer.h"

#include <cmath>
#include <string>

namespace models_test
{

namespace mw = model_writer;

inline ResourceHandle loadBytes(int type, const char* name, const mw::Bytes& bytes)
{
    const ResourceHandle h = addResource(type, name, 0);
    loadResource(h, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    return h;
}

// The text with its NUL counted, as resource data blocks come.
inline ResourceHandle loadText(int type, const char* name, const std::string& text)
{
    const ResourceHandle h = addResource(type, name, 0);
    loadResource(h, text.c_str(), static_cast<int>(text.size() + 1));
    return h;
}

inline std::array<float, 16> translationMatrix(float x, float y, float z)
{
    std::array<float, 16> m = mw::identityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// The inverse bind matrices: the root at the origin, the arm one unit up.
inline mw::GeometrySpec puppetGeometry()
{
    mw::GeometrySpec spec;
    spec.joints = {mw::identityMatrix(), translationMatrix(0.0f, -1.0f, 0.0f)};
    spec.vertexCount = 3;
    spec.streams = {mw::positionStream({{{0, 1, 0}}, {{1, 1, 0}}, {{0, 2, 0}}}),
                    mw::jointStream({{{1, 0, 0, 0}}, {{1, 0, 0, 0}}, {{0, 1, 0, 0}}}),
                    mw::weightStream({{{255, 0, 0, 0}}, {{255, 0, 0, 0}}, {{255, 255, 0, 0}}})};
    spec.indices = {0, 1, 2};
    return spec;
}

const float kPi = 3.14159265f;

inline mw::AnimationFrameSpec armFrame(float f)
{
    mw::AnimationFrameSpec frame;
    const float half = f * 10.0f * kPi / 360.0f;
    frame.rotation = {{0.0f, 0.0f, std::sin(half), std::cos(half)}};
    frame.translation = {{f, 1.0f, 0.0f}};
    return frame;
}

inline mw::AnimationSpec waveAnimation()
{
    mw::AnimationSpec spec;
    spec.frameCount = 10;
    mw::AnimationEntitySpec root{"root", false, {}};
    mw::AnimationEntitySpec arm{"arm", false, {}};
    for (int f = 0; f < 10; ++f)
    {
        root.frames.push_back(mw::AnimationFrameSpec());
        arm.frames.push_back(armFrame(static_cast<float>(f)));
    }
    spec.entities = {root, arm};
    return spec;
}

inline std::string puppetXml(bool softwareSkinning)
{
    return std::string("<Model name=\"puppet\" geometry=\"puppet.geo\" softwareSkinning=\"") +
           (softwareSkinning ? "true" : "false") +
           "\">"
           "<Joint name=\"root\" jointIndex=\"0\"><Joint name=\"arm\" jointIndex=\"1\" ty=\"1\"/></Joint>"
           "<Mesh name=\"body\" material=\"skin.ema\" batchStart=\"0\" batchCount=\"3\" vertRStart=\"0\" "
           "vertREnd=\"2\"/>"
           "</Model>";
}

// The render core without GL, the puppet's resources loaded.
class PuppetTest : public RenderCoreTest
{
  protected:
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        geometry_ = loadBytes(RESOURCE_GEOMETRY, "puppet.geo", mw::writeGeometry(puppetGeometry()));
        wave_ = loadBytes(RESOURCE_ANIMATION, "wave", mw::writeAnimation(waveAnimation()));
        messages();
    }

    // A new puppet below the root node; its handle.
    NodeHandle addPuppet(bool softwareSkinning)
    {
        const std::string name = "puppet" + std::to_string(++graphs_);
        const ResourceHandle graph =
            loadText(RESOURCE_SCENE_GRAPH, name.c_str(), puppetXml(softwareSkinning));
        return addNodes(1, graph);
    }

    NodeHandle child(NodeHandle start, const char* name)
    {
        findNodes(start, name, 0);
        return getNodeFindResult(0);
    }

    ResourceHandle geometry_ = 0;
    ResourceHandle wave_ = 0;
    int graphs_ = 0;
};

} // namespace models_test
