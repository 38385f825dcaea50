// The debug volumes of cameras and shape components: line drawings of unit size around the origin, y up.

#include "engine/render/api/render_api.h"
#include "engine/render/gl/gl_headers.h"

#include <cmath>
#include <initializer_list>

namespace
{

const int kShapeBox = 310;
const int kShapeSphere = 311;
const int kShapeCylinder = 312;
const int kShapeCapsule = 313;
const int kShapeDonut = 314;
const int kShapeCone = 315;

const int kCircleSegments = 32;
const int kHalfCircleSegments = 16;
const float kCameraAspect = 1.3333f; // the gizmo's fixed aspect, whatever the camera's

void line(float x0, float y0, float z0, float x1, float y1, float z1)
{
    glVertex3f(x0, y0, z0);
    glVertex3f(x1, y1, z1);
}

// The rectangle of the view volume at distance d: its four edges, and the lines from its corners to the
// origin when toOrigin is set. Inside glBegin(GL_LINES).
void viewRectangle(float d, float k, bool toOrigin)
{
    const float w = kCameraAspect * d * k;
    const float h = d * k;
    const float corners[4][3] = {{-w, h, -d}, {w, h, -d}, {w, -h, -d}, {-w, -h, -d}};
    for (int i = 0; i < 4; ++i)
    {
        const float* c = corners[i];
        const float* next = corners[(i + 1) % 4];
        if (toOrigin)
            line(c[0], c[1], c[2], 0, 0, 0);
        line(c[0], c[1], c[2], next[0], next[1], next[2]);
    }
}

// The twelve edges of the axis-aligned box, inside glBegin(GL_LINES).
void boxEdges(float x0, float y0, float z0, float x1, float y1, float z1)
{
    for (const float y : {y0, y1})
    {
        line(x0, y, z0, x1, y, z0);
        line(x1, y, z0, x1, y, z1);
        line(x1, y, z1, x0, y, z1);
        line(x0, y, z1, x0, y, z0);
    }
    line(x0, y0, z0, x0, y1, z0);
    line(x1, y0, z0, x1, y1, z0);
    line(x1, y0, z1, x1, y1, z1);
    line(x0, y0, z1, x0, y1, z1);
}

// A circle in the XZ plane at height y.
void horizontalCircle(float radius, float y)
{
    glPushMatrix();
    glTranslatef(0, y, 0);
    glRotatef(90.0f, 1, 0, 0);
    drawCircle(radius, kCircleSegments);
    glPopMatrix();
}

// A vertical circle (or half of one at height y) turned about Y by degrees.
void turnedCircle(float radius, float degrees)
{
    glPushMatrix();
    glRotatef(degrees, 0, 1, 0);
    drawCircle(radius, kCircleSegments);
    glPopMatrix();
}

void turnedHalfCircle(float radius, float y, float degrees, bool upper)
{
    glPushMatrix();
    glRotatef(degrees, 0, 1, 0);
    glTranslatef(0, y, 0);
    drawHalfCircle(radius, kHalfCircleSegments, upper);
    glPopMatrix();
}

// The eight (x, z) points around a circle of radius 0.5 where the side lines run.
const float kRim[8][2] = {{0.5f, 0},        {-0.5f, 0},        {0, 0.5f},         {0, -0.5f},
                          {0.353f, 0.353f}, {-0.353f, 0.353f}, {0.353f, -0.353f}, {-0.353f, -0.353f}};

void cylinder()
{
    horizontalCircle(0.5f, 0.5f);
    horizontalCircle(0.5f, -0.5f);
    glBegin(GL_LINES);
    for (const auto& p : kRim)
        line(p[0], 0.5f, p[1], p[0], -0.5f, p[1]);
    glEnd();
}

} // namespace

void drawCameraGizmo(float nearPlane, float farPlane, float fovDegrees, bool selected)
{
    // The sine of the whole angle, not of its half: the gizmo's volume is drawn that wide on purpose.
    const float k = static_cast<float>(std::sin(fovDegrees * 3.14159265358979323846 / 180.0));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (selected)
    {
        glColor4f(1.0f, 0.0f, 1.0f, 0.5f);
        glBegin(GL_LINES);
        viewRectangle(farPlane, k, true);
        viewRectangle(nearPlane, k, false);
        glEnd();
    }
    glDisable(GL_BLEND);
    if (selected)
        glColor4f(1.0f, 0.0f, 1.0f, 1.0f);
    else
        glColor4f(0.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    viewRectangle(0.2f, k, true);
    boxEdges(-0.1f, -0.2f, 0.0f, 0.1f, 0.2f, 0.4f);
    const float feet[4][3] = {
        {-0.1f, -0.4f, 0.1f}, {0.1f, -0.4f, 0.1f}, {-0.1f, -0.4f, 0.3f}, {0.1f, -0.4f, 0.3f}};
    for (const auto& f : feet)
        line(f[0], f[1], f[2], 0.0f, -0.2f, 0.2f);
    glEnd();
}

void drawShapeGizmo(int shapeType, bool selected)
{
    if (selected)
        glColor4f(1.0f, 0.0f, 1.0f, 1.0f);
    else
        glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    switch (shapeType)
    {
    case kShapeBox:
        drawWireBox(0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f);
        break;
    case kShapeSphere:
        for (const float degrees : {90.0f, 0.0f, 45.0f, -45.0f})
            turnedCircle(0.5f, degrees);
        horizontalCircle(0.5f, 0.0f);
        horizontalCircle(0.433012f, 0.25f);
        horizontalCircle(0.433012f, -0.25f);
        break;
    case kShapeCylinder:
        cylinder();
        break;
    case kShapeCapsule:
        cylinder();
        for (const float degrees : {0.0f, 90.0f, 45.0f, -45.0f})
        {
            turnedHalfCircle(0.5f, 0.5f, degrees, true);
            turnedHalfCircle(0.5f, -0.5f, degrees, false);
        }
        break;
    case kShapeDonut:
        horizontalCircle(0.625f, 0.0f);
        horizontalCircle(0.375f, 0.0f);
        horizontalCircle(0.5f, 0.125f);
        horizontalCircle(0.5f, -0.125f);
        for (int i = 0; i < 8; ++i)
        {
            glPushMatrix();
            glRotatef(45.0f * i, 0, 1, 0);
            glTranslatef(0.5f, 0, 0);
            drawCircle(0.125f, kCircleSegments);
            glPopMatrix();
        }
        break;
    case kShapeCone:
        horizontalCircle(0.5f, 0.5f);
        glBegin(GL_LINES);
        for (const auto& p : kRim)
            line(p[0], 0.5f, p[1], 0.0f, -0.5f, 0.0f);
        glEnd();
        break;
    default:
        break;
    }
}
