#pragma once

// The twelve options that setOption changes, with their defaults.

enum EngineOption
{
    OptLogLevelLimit = 1,        // int 4: messages above this level are not queued; 0 or below queues none
    OptMessageQueueSize = 2,     // int 512: capacity of the message queue
    OptTrilinearMipmaps = 3,     // bool on
    OptAnisotropyLimit = 4,      // int 1: upper limit of every sampler's anisotropy
    OptReserved5 = 5,            // bool off: stored, read by nothing
    OptTextureLoading = 6,       // bool on: off keeps the default images of Texture, Eia and Efo loads
    OptNoFrameInterpolation = 7, // bool on: animations sample whole frames
    OptShadowMapSize = 8,        // int 1024: 128, 256, 512, 1024 or 2048
    OptRenderTargetSamples = 9,  // int 0: upper limit of render-target multisampling
    OptWireframe = 10,           // bool off
    OptDebugView = 11,           // bool off
    OptShaderDumpOnError = 12,   // bool off: failed shader sources go to "shdDumpVS.txt" / "shdDumpFS.txt"
};

class MessageQueue;

class EngineConfig
{
  public:
    // Re-creates the shadow map of the owner it is set with (the renderer) at the given edge length; false
    // when that failed. Without one, a new size is only stored.
    using ShadowMapResizer = bool (*)(void* owner, int size);

    // Only stores: the queue's capacity follows OptMessageQueueSize through setEngineOption (core_modules.h).
    // Ids outside 1..12 and invalid shadow-map sizes give false and change nothing. Int options take value
    // rounded to the nearest integer (halves to even); bool options are off only for exactly 0.0. A shadow
    // map that cannot be re-created at the new size warns into warnings (when given, within the log limit).
    bool setOption(int id, float value, MessageQueue* warnings = nullptr);
    // The stored value as a float (bools as 0 or 1); 0 for unknown ids.
    float getOption(int id) const;

    void setShadowMapResizer(ShadowMapResizer resizer, void* owner)
    {
        shadowMapResizer_ = resizer;
        shadowMapOwner_ = owner;
    }
    // Takes the resizer away when it was set with this owner: a renderer that goes leaves another's in place.
    void dropShadowMapResizer(const void* owner)
    {
        if (owner == shadowMapOwner_)
            setShadowMapResizer(nullptr, nullptr);
    }

    int logLevelLimit = 4;
    int messageQueueSize = 512;
    bool trilinearMipmaps = true;
    int anisotropyLimit = 1;
    bool reserved5 = false;
    bool textureLoading = true;
    bool noFrameInterpolation = true;
    int shadowMapSize = 1024;
    int renderTargetSamples = 0;
    bool wireframe = false;
    bool debugView = false;
    bool shaderDumpOnError = false;

  private:
    bool setShadowMapSize(int size, MessageQueue* warnings);

    ShadowMapResizer shadowMapResizer_ = nullptr;
    void* shadowMapOwner_ = nullptr;
};
