// The fixed debug line primitives: markers, grids, outlines, boxes and circles, each setting its own colour
// and drawing in the current modelview frame.

#include "engine/render/api/render_api.h"
#include "engine/render/gl/gl_headers.h"

#include <cmath>
#include <initializer_list>

namespace
{

// Pi in double precision, so circle angles are narrowed to float only when they become vertices.
const double kPi = 3.14159265358979323846;

// Selection replaces the caller's colour with one fixed magenta. The colour stays current in GL
// after the call, so whatever is drawn next without a colour of its own inherits it.
void selectedColor(bool selected, float r, float g, float b)
{
    if (selected)
        glColor3f(0.9f, 0.0f, 0.9f);
    else
        glColor3f(r, g, b);
}

// Emits two vertices and no glBegin, so it has to run between glBegin(GL_LINES) and glEnd.
void line(float x0, float y0, float z0, float x1, float y1, float z1)
{
    glVertex3f(x0, y0, z0);
    glVertex3f(x1, y1, z1);
}

// The octahedron's twelve edges as GL_LINES in the current colour.
void octahedronEdges(float s)
{
    // The corners go round the XZ plane in order, so neighbours in the array are neighbours on the
    // solid. Another order would draw diagonals through the middle instead of edges.
    const float equator[4][3] = {{s, 0, 0}, {0, 0, s}, {-s, 0, 0}, {0, 0, -s}};
    glBegin(GL_LINES);
    // Each corner adds its edges to the top, to the bottom and to the next corner: 4 x 3 = 12,
    // with none drawn twice.
    for (int i = 0; i < 4; ++i)
    {
        const float* p = equator[i];
        const float* next = equator[(i + 1) % 4];
        line(p[0], p[1], p[2], 0, s, 0);
        line(p[0], p[1], p[2], 0, -s, 0);
        line(p[0], p[1], p[2], next[0], next[1], next[2]);
    }
    glEnd();
}

// One closed outline: a marker at each point (scaled down by the scale) and the lines between them.
template <typename DrawMarker>
void regionOutline(const float* points, int count, int stride, const float scale[3], bool selected,
                   DrawMarker drawMarker)
{
    if (points == nullptr || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        const float* p = points + i * stride;
        // The modulo closes the outline: with 3 points, i = 2 joins to (2 + 1) % 3 = 0.
        const float* next = points + ((i + 1) % count) * stride;
        // Pairs carry no z, so any stride but 3 puts the outline at depth 0.5.
        const float z = stride == 3 ? p[2] : 0.5f;
        const float nextZ = stride == 3 ? next[2] : 0.5f;
        glPushMatrix();
        glTranslatef(p[0], p[1], z);
        // Scaling after the translation shrinks the marker about its own point. With a scale of
        // 800, the 2D marker's half-size of 10 becomes 10 / 800 = 0.0125. No component of the
        // scale may be zero.
        glScalef(1.0f / scale[0], 1.0f / scale[1], 1.0f / scale[2]);
        drawMarker(selected);
        // The lines below use the caller's coordinates, so the marker's matrix has to be gone
        // first.
        glPopMatrix();
        // The marker has just set its own colour, so the line colour is set anew for each point.
        selectedColor(selected, 0.0f, 0.9f, 0.0f);
        glBegin(GL_LINES);
        line(p[0], p[1], z, next[0], next[1], nextZ);
        glEnd();
    }
}

} // namespace

void drawDebugGrid(float spacing, unsigned cellsX, unsigned cellsZ, bool highlighted)
{
    // Half extents: 4 cells of spacing 0.5 reach from -2 to 2.
    const float X = static_cast<float>(cellsX) * spacing;
    const float Z = static_cast<float>(cellsZ) * spacing;
    glBegin(GL_LINES);
    if (highlighted)
        glColor3f(0.9f, 0.0f, 0.9f);
    else
        glColor3f(0.5f, 0.5f, 0.5f);
    line(-X, 0, 0, X, 0, 0);
    line(0, 0, -Z, 0, 0, Z);
    if (highlighted)
        glColor3f(0.6f, 0.0f, 0.6f);
    else
        glColor3f(0.25f, 0.25f, 0.25f);
    // Starts at 1 because the axis lines are already drawn, in the brighter colour. Each step adds
    // a line on both sides.
    for (unsigned i = 1; i <= cellsX; ++i)
    {
        const float x = static_cast<float>(i) * spacing;
        line(x, 0, -Z, x, 0, Z);
        line(-x, 0, -Z, -x, 0, Z);
    }
    for (unsigned i = 1; i <= cellsZ; ++i)
    {
        const float z = static_cast<float>(i) * spacing;
        line(-X, 0, z, X, 0, z);
        line(-X, 0, -z, X, 0, -z);
    }
    glEnd();
}

void drawPointMarker2D(bool selected)
{
    selectedColor(selected, 0.9f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    line(10, 0, 0, 0, 10, 0);
    line(0, 10, 0, -10, 0, 0);
    line(-10, 0, 0, 0, -10, 0);
    line(0, -10, 0, 10, 0, 0);
    line(0, -10, 0, 0, 10, 0);
    line(-10, 0, 0, 10, 0, 0);
    glEnd();
}

void drawPointMarker3D(bool selected)
{
    selectedColor(selected, 0.9f, 0.0f, 0.0f);
    octahedronEdges(0.05f);
}

void drawJointMarker(float size, float r, float g, float b)
{
    glColor3f(r, g, b);
    // A size of 0.4 gives a half-size of 0.4 * 0.05 = 0.02.
    octahedronEdges(size * 0.05f);
}

void drawRegionOutline2D(float scaleX, float scaleY, const float* points, int count, bool selected)
{
    const float scale[3] = {scaleX, scaleY, 1.0f};
    regionOutline(points, count, 2, scale, selected, drawPointMarker2D);
}

void drawRegionOutline3D(float scaleX, float scaleY, float scaleZ, const float* points, int count,
                         bool selected)
{
    const float scale[3] = {scaleX, scaleY, scaleZ};
    regionOutline(points, count, 3, scale, selected, drawPointMarker3D);
}

void drawWireBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    glColor3f(0.9f, 0.0f, 0.9f);
    // Two closed rectangles at the heights y0 and y1 give eight edges; the four uprights below
    // complete the twelve.
    for (const float y : {y0, y1})
    {
        glBegin(GL_LINE_LOOP);
        glVertex3f(x0, y, z0);
        glVertex3f(x1, y, z0);
        glVertex3f(x1, y, z1);
        glVertex3f(x0, y, z1);
        glEnd();
    }
    glBegin(GL_LINES);
    line(x0, y0, z0, x0, y1, z0);
    line(x1, y0, z0, x1, y1, z0);
    line(x1, y0, z1, x1, y1, z1);
    line(x0, y0, z1, x0, y1, z1);
    glEnd();
}

void drawCircle(float radius, int segments)
{
    glBegin(GL_LINE_LOOP);
    // The loop primitive joins the last point to the first, so angle 2 pi is not repeated: 4
    // segments give 0, 90, 180 and 270 degrees.
    for (int i = 0; i < segments; ++i)
    {
        const double a = i * 2.0 * kPi / segments;
        glVertex3f(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), 0.0f);
    }
    glEnd();
}

void drawHalfCircle(float radius, int segments, bool upper)
{
    // With 0 segments the loop below would still run once and divide zero by zero.
    if (segments <= 0)
        return;
    const double start = upper ? 0.0 : kPi;
    glBegin(GL_LINE_STRIP);
    // An open strip needs one point more than it has segments: 4 segments take 5 points, 0 to 180
    // degrees for the upper half.
    for (int i = 0; i <= segments; ++i)
    {
        const double a = start + i * kPi / segments;
        glVertex3f(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), 0.0f);
    }
    glEnd();
}
