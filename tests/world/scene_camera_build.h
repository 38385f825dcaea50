#pragma once

// What a build's "Scene" entity holds to be framed as a game frames it: "Scene.Camera" five units back on the
// z axis, and the primary viewport on it with a target of the test window's 320 x 240.

inline const char* const SCENE_CAMERA_AND_VIEW = R"(
    <Entity name="Camera">
      <Component name="Node3D" position="0 0 5"/>
      <Component name="Camera"/>
    </Entity>
    <Entity name="View">
      <Component name="Viewport" camera="Scene.Camera" viewport="VIEWPORT_PRIMARY" target_resolution="320 240"/>
    </Entity>
)";
