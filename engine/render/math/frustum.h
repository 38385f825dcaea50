#pragma once

// The view volume the render core culls against: six planes with outward normals, the eye and eight corners.

#include "engine/render/math/bounding_box.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/plane.h"
#include "engine/render/math/vec3.h"

class Frustum
{
  public:
    enum PlaneIndex
    {
        PlaneLeft = 0,
        PlaneRight = 1,
        PlaneBottom = 2,
        PlaneTop = 3,
        PlaneNear = 4,
        PlaneFar = 5,
    };

    // All zero.
    Frustum() = default;

    // A perspective volume looking down the negative z axis of transform; corners 0..3 on the near plane,
    // 4..7 on the far plane.
    void buildViewFrustum(const Matrix4& transform, float left, float right, float bottom, float top,
                          float nearDist, float farDist);
    // fov in degrees (vertical).
    void buildViewFrustum(const Matrix4& transform, float fov, float aspect, float nearDist, float farDist);
    // A box-shaped volume; the normals point outwards when back is below front.
    void buildBoxFrustum(const Matrix4& transform, float left, float right, float bottom, float top,
                         float front, float back);
    // From a view and a projection matrix; here corners 0..3 lie on the far plane and 4..7 on the near plane.
    void buildFromMatrices(const Matrix4& view, const Matrix4& projection);

    // The axis-aligned box around the eight corners.
    void calcBoundingBox(Vec3& min, Vec3& max) const;

    // True when the box is surely outside (a box touching a plane is kept).
    bool cullBox(const BoundingBox& box) const;
    // True when all corners of other lie on or outside one plane.
    bool cullFrustum(const Frustum& other) const;

    const Vec3& getOrigin() const { return origin_; }
    const Vec3& getCorner(int index) const { return corners_[index]; }
    const Plane& getPlane(int index) const { return planes_[index]; }

  private:
    Plane planes_[6];
    Vec3 origin_;
    Vec3 corners_[8];
};
