/*
 * Declares a function pointer type and a global pointer for each entry point, then repeats the
 * names in a macro list that pairs each one with its group. The two halves share the bare name:
 * from BindBuffer a user of the list can form gl::BindBuffer, BindBufferProc and the string
 * "glBindBuffer" by pasting tokens. A new entry point therefore needs its alias, its extern line
 * and its row in the list, spelled alike. Calling code has to know that the group is present, or
 * test the pointer, before it calls, because a call through a null pointer crashes.
 */
#pragma once

// The GL entry points beyond OpenGL 1.1 that the render core may call, fetched by name when the renderer
// starts (loadGlEntryPoints). They live in the namespace gl without their "gl" prefix (gl::BindBuffer), so
// that no global symbol is named like an OpenGL function; a pointer whose name was not found, or whose group
// the driver does not offer, is null. The list below was written from the signatures of the system's GL
// headers.

#include "engine/render/gl/gl_headers.h"

// The groups let a whole family of entry points be accepted or dropped together, so a caller can
// test one condition instead of every pointer it uses. Values run from 0 without gaps, which makes
// them usable as array indices.
enum GlGroup
{
    // BlendColor and BlendEquation are listed under this group and not under the imaging one, so
    // they do not depend on the imaging subset being offered.
    GL_GROUP_12,
    // The imaging subset is optional even in drivers that support OpenGL 1.2, so its presence
    // cannot be concluded from the version number. That is why it is kept apart from GL_GROUP_12.
    GL_GROUP_12_IMAGING,
    GL_GROUP_13,
    GL_GROUP_14,
    GL_GROUP_15,
    // Covers shaders and programs along with the separate stencil and blend equation calls, so
    // code that wants two-sided stencil without shaders still depends on this group.
    GL_GROUP_20,
    // These names carry the EXT suffix in the pointer as well as in the driver, since the suffix
    // is part of the name that is looked up. Dropping it would ask for a different function.
    GL_GROUP_FRAMEBUFFER_OBJECT,
    // Holds just the blit and the multisample storage call. Multisampled rendering into a
    // renderbuffer needs both: one to allocate the samples, the other to resolve them into a
    // single-sample framebuffer.
    GL_GROUP_MULTISAMPLE_BLIT,
    // Not a group but the number of them, 8 with the present list. It has to stay last: a group
    // added after it would fall outside an array sized by it.
    GL_GROUP_COUNT,
};

namespace gl
{

using BlendColorProc = void(APIENTRY*)(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
// The colour has an effect just while a blend factor refers to the constant colour or constant
// alpha. It starts as (0, 0, 0, 0), so using such a factor without calling this multiplies by
// zero.
extern BlendColorProc BlendColor;
using BlendEquationProc = void(APIENTRY*)(GLenum mode);
// Sets one equation for colour and alpha together, so it overwrites whatever BlendEquationSeparate
// set before. With GL_MIN and GL_MAX the blend factors are ignored.
extern BlendEquationProc BlendEquation;
using DrawRangeElementsProc = void(APIENTRY*)(GLenum mode, GLuint start, GLuint end, GLsizei count,
                                              GLenum type, const GLvoid* indices);
// start and end bound the index values, both inclusive, while count is the number of indices. A
// quad of two triangles over vertices 0 to 3 passes start 0, end 3, count 6. Indices outside the
// stated range give undefined results, not a dependable error. With an element buffer bound,
// indices is a byte offset into it.
extern DrawRangeElementsProc DrawRangeElements;
using TexImage3DProc = void(APIENTRY*)(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                       GLsizei height, GLsizei depth, GLint border, GLenum format,
                                       GLenum type, const GLvoid* pixels);
// A null pixels pointer allocates the level and leaves its contents undefined. Every dimension
// halves from level to level and stops at 1, so level 1 of a 64 x 32 x 4 volume is 32 x 16 x 2 and
// level 3 is 8 x 4 x 1.
extern TexImage3DProc TexImage3D;
using TexSubImage3DProc = void(APIENTRY*)(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                          GLint zoffset, GLsizei width, GLsizei height, GLsizei depth,
                                          GLenum format, GLenum type, const GLvoid* pixels);
// Overwrites part of a level that already has storage and never resizes it, so offset plus size
// must stay within the level on each axis. Slice 3 alone is zoffset 3 with depth 1.
extern TexSubImage3DProc TexSubImage3D;
using CopyTexSubImage3DProc = void(APIENTRY*)(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                              GLint zoffset, GLint x, GLint y, GLsizei width, GLsizei height);
// There is no depth argument because the source is the two-dimensional framebuffer: one call fills
// one slice. Filling a volume of depth 16 takes 16 calls, with zoffset running from 0 to 15.
extern CopyTexSubImage3DProc CopyTexSubImage3D;
using ColorTableProc = void(APIENTRY*)(GLenum target, GLenum internalformat, GLsizei width, GLenum format,
                                       GLenum type, const GLvoid* table);
// width counts entries, not bytes, and has to be a power of two. A table of 256 entries given as
// GL_RGBA unsigned bytes reads 1024 bytes from the pointer.
extern ColorTableProc ColorTable;
using ColorTableParameterfvProc = void(APIENTRY*)(GLenum target, GLenum pname, const GLfloat* params);
// Scale and bias act on entries while a table is being loaded, so they must be set before
// ColorTable. Changing them afterwards leaves the stored table as it was. Both take four values,
// one per channel.
extern ColorTableParameterfvProc ColorTableParameterfv;
using ColorTableParameterivProc = void(APIENTRY*)(GLenum target, GLenum pname, const GLint* params);
extern ColorTableParameterivProc ColorTableParameteriv;
using CopyColorTableProc = void(APIENTRY*)(GLenum target, GLenum internalformat, GLint x, GLint y,
                                           GLsizei width);
// Reads a strip one pixel high from the framebuffer, starting at x, y and running to the right, so
// the colours must have been drawn before the call.
extern CopyColorTableProc CopyColorTable;
using GetColorTableProc = void(APIENTRY*)(GLenum target, GLenum format, GLenum type, GLvoid* table);
// No size of the destination is passed, so the caller must derive it from the table's width and
// the requested format: 256 entries as RGBA floats write 4096 bytes.
extern GetColorTableProc GetColorTable;
using GetColorTableParameterfvProc = void(APIENTRY*)(GLenum target, GLenum pname, GLfloat* params);
// The number of values written depends on pname: four for scale or bias, one for the width. A
// destination of four floats covers both cases.
extern GetColorTableParameterfvProc GetColorTableParameterfv;
using GetColorTableParameterivProc = void(APIENTRY*)(GLenum target, GLenum pname, GLint* params);
// The integer form suits the width and the internal format, which are whole numbers and enums.
extern GetColorTableParameterivProc GetColorTableParameteriv;
using ColorSubTableProc = void(APIENTRY*)(GLenum target, GLsizei start, GLsizei count, GLenum format,
                                          GLenum type, const GLvoid* data);
// Replaces entries of an existing table without changing its width, so start plus count may not
// pass the end. In a table of 256, start 192 with count 64 rewrites the last quarter.
extern ColorSubTableProc ColorSubTable;
using CopyColorSubTableProc = void(APIENTRY*)(GLenum target, GLsizei start, GLint x, GLint y, GLsizei width);
// width is here the number of entries replaced, not the size of the table. Start plus width must
// fit in the table that ColorTable or CopyColorTable made.
extern CopyColorSubTableProc CopyColorSubTable;
using ConvolutionFilter1DProc = void(APIENTRY*)(GLenum target, GLenum internalformat, GLsizei width,
                                                GLenum format, GLenum type, const GLvoid* image);
// The filter is taken from image when the call is made, through the usual pixel unpack settings,
// unless a pixel unpack buffer is bound, in which case the pointer is an offset into it.
extern ConvolutionFilter1DProc ConvolutionFilter1D;
using ConvolutionFilter2DProc = void(APIENTRY*)(GLenum target, GLenum internalformat, GLsizei width,
                                                GLsizei height, GLenum format, GLenum type,
                                                const GLvoid* image);
// Rows follow the unpack alignment. A 3 x 3 luminance filter of bytes has 3 bytes per row, but at
// the default alignment of 4 each row starts 4 bytes after the one before, so a tightly packed
// array would be read skewed.
extern ConvolutionFilter2DProc ConvolutionFilter2D;
using ConvolutionParameterfProc = void(APIENTRY*)(GLenum target, GLenum pname, GLfloat params);
// Takes single-valued parameters, which here means the border mode passed as a float. Scale, bias
// and border colour need four values and so go through the vector forms.
extern ConvolutionParameterfProc ConvolutionParameterf;
using ConvolutionParameterfvProc = void(APIENTRY*)(GLenum target, GLenum pname, const GLfloat* params);
// As with colour tables, filter scale and bias act while the filter is loaded, so they have to be
// set before ConvolutionFilter1D or ConvolutionFilter2D to have an effect.
extern ConvolutionParameterfvProc ConvolutionParameterfv;
using ConvolutionParameteriProc = void(APIENTRY*)(GLenum target, GLenum pname, GLint params);
// The border mode decides the output size. In the default reducing mode a filter of width 5 turns
// a row of 64 pixels into 60, as 5 - 1 pixels are lost; the other modes keep 64.
extern ConvolutionParameteriProc ConvolutionParameteri;
using ConvolutionParameterivProc = void(APIENTRY*)(GLenum target, GLenum pname, const GLint* params);
extern ConvolutionParameterivProc ConvolutionParameteriv;
using CopyConvolutionFilter1DProc = void(APIENTRY*)(GLenum target, GLenum internalformat, GLint x, GLint y,
                                                    GLsizei width);
// Takes the coefficients from one framebuffer row, so their precision is limited by that of the
// colour buffer being read.
extern CopyConvolutionFilter1DProc CopyConvolutionFilter1D;
using CopyConvolutionFilter2DProc = void(APIENTRY*)(GLenum target, GLenum internalformat, GLint x, GLint y,
                                                    GLsizei width, GLsizei height);
// x and y name the lower left corner of the block, as elsewhere in GL, and not the upper left one.
extern CopyConvolutionFilter2DProc CopyConvolutionFilter2D;
using GetConvolutionFilterProc = void(APIENTRY*)(GLenum target, GLenum format, GLenum type, GLvoid* image);
// Returns one-dimensional and general two-dimensional filters. A separable filter is stored as two
// vectors and has to be read with GetSeparableFilter.
extern GetConvolutionFilterProc GetConvolutionFilter;
using GetConvolutionParameterfvProc = void(APIENTRY*)(GLenum target, GLenum pname, GLfloat* params);
// Border colour, scale and bias each write four floats; a single float as the destination would be
// overrun.
extern GetConvolutionParameterfvProc GetConvolutionParameterfv;
using GetConvolutionParameterivProc = void(APIENTRY*)(GLenum target, GLenum pname, GLint* params);
// Width and height limits of the driver can be asked here too, which should happen before a large
// filter is loaded, since loading one beyond them is an error.
extern GetConvolutionParameterivProc GetConvolutionParameteriv;
using GetSeparableFilterProc = void(APIENTRY*)(GLenum target, GLenum format, GLenum type, GLvoid* row,
                                               GLvoid* column, GLvoid* span);
// row and column receive the two vectors separately. span is accepted but not written by GL, and
// exists just for symmetry of the signature.
extern GetSeparableFilterProc GetSeparableFilter;
using SeparableFilter2DProc = void(APIENTRY*)(GLenum target, GLenum internalformat, GLsizei width,
                                              GLsizei height, GLenum format, GLenum type, const GLvoid* row,
                                              const GLvoid* column);
// Two vectors replace a full grid: a 5 x 5 filter takes 5 + 5 = 10 coefficients instead of 25.
// Both vectors share one format and type, and the filter that results is their product.
extern SeparableFilter2DProc SeparableFilter2D;
using GetHistogramProc = void(APIENTRY*)(GLenum target, GLboolean reset, GLenum format, GLenum type,
                                         GLvoid* values);
// reset decides what the next reading means. With GL_TRUE the counters return to zero after being
// read, so the next result covers just the pixels drawn since; with GL_FALSE the counts go on
// adding up.
extern GetHistogramProc GetHistogram;
using GetHistogramParameterfvProc = void(APIENTRY*)(GLenum target, GLenum pname, GLfloat* params);
// The queries describe the table itself, such as its width and the bits per channel. The counts
// come from GetHistogram.
extern GetHistogramParameterfvProc GetHistogramParameterfv;
using GetHistogramParameterivProc = void(APIENTRY*)(GLenum target, GLenum pname, GLint* params);
// Asking for the width first gives the number of bins for which GetHistogram needs room.
extern GetHistogramParameterivProc GetHistogramParameteriv;
using GetMinmaxProc = void(APIENTRY*)(GLenum target, GLboolean reset, GLenum format, GLenum types,
                                      GLvoid* values);
// Writes two pixels, the minimum followed by the maximum. In GL_RGBA floats that is 2 x 4 x 4 = 32
// bytes.
extern GetMinmaxProc GetMinmax;
using GetMinmaxParameterfvProc = void(APIENTRY*)(GLenum target, GLenum pname, GLfloat* params);
extern GetMinmaxParameterfvProc GetMinmaxParameterfv;
using GetMinmaxParameterivProc = void(APIENTRY*)(GLenum target, GLenum pname, GLint* params);
// Reports the internal format and the sink flag, not the extreme values, which come from
// GetMinmax.
extern GetMinmaxParameterivProc GetMinmaxParameteriv;
using HistogramProc = void(APIENTRY*)(GLenum target, GLsizei width, GLenum internalformat, GLboolean sink);
// width is the number of bins and must be a power of two. With sink set, pixels are counted and
// then dropped, so a draw that seems to do nothing may just be feeding the histogram.
extern HistogramProc Histogram;
using MinmaxProc = void(APIENTRY*)(GLenum target, GLenum internalformat, GLboolean sink);
// sink has the same meaning as for Histogram: GL_TRUE stops the pixels after they have been
// measured, and nothing reaches the framebuffer.
extern MinmaxProc Minmax;
using ResetHistogramProc = void(APIENTRY*)(GLenum target);
// Clears the counters while keeping the bins and their format, so a new measurement does not need
// another Histogram call.
extern ResetHistogramProc ResetHistogram;
using ResetMinmaxProc = void(APIENTRY*)(GLenum target);
// The stored minimum goes back to the highest value and the maximum to the lowest, so that the
// first pixel measured replaces both.
extern ResetMinmaxProc ResetMinmax;
using ActiveTextureProc = void(APIENTRY*)(GLenum texture);
// Expects GL_TEXTURE0 plus the unit, not the bare unit number. The selection persists and
// redirects later texture binds and parameter calls, so code that changes it has to restore it or
// every caller has to select its own unit. Sampler uniforms differ: unit 2 is GL_TEXTURE0 + 2 here
// but plain 2 in Uniform1i.
extern ActiveTextureProc ActiveTexture;
using ClientActiveTextureProc = void(APIENTRY*)(GLenum texture);
// Selects the unit for texture coordinate arrays and is independent of ActiveTexture. Setting up
// arrays for a second unit after changing just the other selector would overwrite the arrays of
// the first.
extern ClientActiveTextureProc ClientActiveTexture;
using MultiTexCoord1dProc = void(APIENTRY*)(GLenum target, GLdouble s);
// The digit gives the number of coordinates, the letter their type, and a trailing v an array in
// place of separate arguments. Coordinates left out become t = 0, r = 0 and q = 1.
extern MultiTexCoord1dProc MultiTexCoord1d;
using MultiTexCoord1dvProc = void(APIENTRY*)(GLenum target, const GLdouble* v);
// The array is read during the call and need not outlive it, unlike the memory behind the Pointer
// entry points.
extern MultiTexCoord1dvProc MultiTexCoord1dv;
using MultiTexCoord1fProc = void(APIENTRY*)(GLenum target, GLfloat s);
// target is GL_TEXTURE0 plus the unit. The unit is named in each call, so neither texture selector
// influences it.
extern MultiTexCoord1fProc MultiTexCoord1f;
using MultiTexCoord1fvProc = void(APIENTRY*)(GLenum target, const GLfloat* v);
extern MultiTexCoord1fvProc MultiTexCoord1fv;
using MultiTexCoord1iProc = void(APIENTRY*)(GLenum target, GLint s);
// Integers are converted as they are, without scaling to the range 0 to 1. The value 1 means
// coordinate 1.0, the far edge of the texture.
extern MultiTexCoord1iProc MultiTexCoord1i;
using MultiTexCoord1ivProc = void(APIENTRY*)(GLenum target, const GLint* v);
extern MultiTexCoord1ivProc MultiTexCoord1iv;
using MultiTexCoord1sProc = void(APIENTRY*)(GLenum target, GLshort s);
// Shorts are unscaled as well. Packed coordinates therefore need a texture matrix or a shader to
// bring them down to the texture's range.
extern MultiTexCoord1sProc MultiTexCoord1s;
using MultiTexCoord1svProc = void(APIENTRY*)(GLenum target, const GLshort* v);
extern MultiTexCoord1svProc MultiTexCoord1sv;
using MultiTexCoord2dProc = void(APIENTRY*)(GLenum target, GLdouble s, GLdouble t);
// Two coordinates leave r at 0 and q at 1, which is the usual case for two-dimensional textures.
extern MultiTexCoord2dProc MultiTexCoord2d;
using MultiTexCoord2dvProc = void(APIENTRY*)(GLenum target, const GLdouble* v);
extern MultiTexCoord2dvProc MultiTexCoord2dv;
using MultiTexCoord2fProc = void(APIENTRY*)(GLenum target, GLfloat s, GLfloat t);
// Sets current state and does not emit a vertex, so in immediate mode it must come before the
// vertex it belongs to. A value stays in force for later vertices until it is replaced.
extern MultiTexCoord2fProc MultiTexCoord2f;
using MultiTexCoord2fvProc = void(APIENTRY*)(GLenum target, const GLfloat* v);
// Reads exactly two floats; a pointer into an interleaved vertex is fine as long as s and t are
// adjacent.
extern MultiTexCoord2fvProc MultiTexCoord2fv;
using MultiTexCoord2iProc = void(APIENTRY*)(GLenum target, GLint s, GLint t);
// Whole numbers can reach just the edges and repeats of a texture, for example 0 and 1 for the
// corners of a full quad.
extern MultiTexCoord2iProc MultiTexCoord2i;
using MultiTexCoord2ivProc = void(APIENTRY*)(GLenum target, const GLint* v);
extern MultiTexCoord2ivProc MultiTexCoord2iv;
using MultiTexCoord2sProc = void(APIENTRY*)(GLenum target, GLshort s, GLshort t);
extern MultiTexCoord2sProc MultiTexCoord2s;
using MultiTexCoord2svProc = void(APIENTRY*)(GLenum target, const GLshort* v);
extern MultiTexCoord2svProc MultiTexCoord2sv;
using MultiTexCoord3dProc = void(APIENTRY*)(GLenum target, GLdouble s, GLdouble t, GLdouble r);
// The third coordinate picks the depth in a volume texture, or completes the direction vector for
// a cube map. A cube map direction need not have unit length.
extern MultiTexCoord3dProc MultiTexCoord3d;
using MultiTexCoord3dvProc = void(APIENTRY*)(GLenum target, const GLdouble* v);
extern MultiTexCoord3dvProc MultiTexCoord3dv;
using MultiTexCoord3fProc = void(APIENTRY*)(GLenum target, GLfloat s, GLfloat t, GLfloat r);
// For a cube map the component with the largest magnitude chooses the face: (0.2, -0.9, 0.1) looks
// at the negative Y face.
extern MultiTexCoord3fProc MultiTexCoord3f;
using MultiTexCoord3fvProc = void(APIENTRY*)(GLenum target, const GLfloat* v);
extern MultiTexCoord3fvProc MultiTexCoord3fv;
using MultiTexCoord3iProc = void(APIENTRY*)(GLenum target, GLint s, GLint t, GLint r);
// Integer triples work as cube map directions towards faces, edges and corners, such as (1, 0, 0)
// for the centre of the positive X face.
extern MultiTexCoord3iProc MultiTexCoord3i;
using MultiTexCoord3ivProc = void(APIENTRY*)(GLenum target, const GLint* v);
extern MultiTexCoord3ivProc MultiTexCoord3iv;
using MultiTexCoord3sProc = void(APIENTRY*)(GLenum target, GLshort s, GLshort t, GLshort r);
extern MultiTexCoord3sProc MultiTexCoord3s;
using MultiTexCoord3svProc = void(APIENTRY*)(GLenum target, const GLshort* v);
extern MultiTexCoord3svProc MultiTexCoord3sv;
using MultiTexCoord4dProc = void(APIENTRY*)(GLenum target, GLdouble s, GLdouble t, GLdouble r, GLdouble q);
// q takes part in a division before the lookup: (2, 4, 0, 8) samples at (0.25, 0.5). That makes
// projected textures possible, and a q of 0 has no usable result.
extern MultiTexCoord4dProc MultiTexCoord4d;
using MultiTexCoord4dvProc = void(APIENTRY*)(GLenum target, const GLdouble* v);
extern MultiTexCoord4dvProc MultiTexCoord4dv;
using MultiTexCoord4fProc = void(APIENTRY*)(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q);
// Projective coordinates have to be interpolated with q and divided per fragment. Dividing them
// beforehand and passing two coordinates would distort the projection across a triangle.
extern MultiTexCoord4fProc MultiTexCoord4f;
using MultiTexCoord4fvProc = void(APIENTRY*)(GLenum target, const GLfloat* v);
extern MultiTexCoord4fvProc MultiTexCoord4fv;
using MultiTexCoord4iProc = void(APIENTRY*)(GLenum target, GLint s, GLint t, GLint r, GLint q);
// The integer form sets q as given, so a 0 left in the last place is not replaced by the default
// of 1.
extern MultiTexCoord4iProc MultiTexCoord4i;
using MultiTexCoord4ivProc = void(APIENTRY*)(GLenum target, const GLint* v);
extern MultiTexCoord4ivProc MultiTexCoord4iv;
using MultiTexCoord4sProc = void(APIENTRY*)(GLenum target, GLshort s, GLshort t, GLshort r, GLshort q);
extern MultiTexCoord4sProc MultiTexCoord4s;
using MultiTexCoord4svProc = void(APIENTRY*)(GLenum target, const GLshort* v);
// Reads four shorts. An array with two or three values per vertex would be overread, as the count
// is fixed by the name and not passed.
extern MultiTexCoord4svProc MultiTexCoord4sv;
using LoadTransposeMatrixfProc = void(APIENTRY*)(const GLfloat m[16]);
// Expects the rows one after another, whereas glLoadMatrixf expects columns. For column vectors
// the translation is at indices 3, 7 and 11 here, against 12, 13 and 14 there. The [16] in the
// signature is just a pointer to the compiler, so a shorter array is not rejected.
extern LoadTransposeMatrixfProc LoadTransposeMatrixf;
using LoadTransposeMatrixdProc = void(APIENTRY*)(const GLdouble m[16]);
// Replaces the top of the stack chosen by the current matrix mode; what was there is lost unless
// it was pushed first.
extern LoadTransposeMatrixdProc LoadTransposeMatrixd;
using MultTransposeMatrixfProc = void(APIENTRY*)(const GLfloat m[16]);
// Multiplies on the right of the current matrix, so the matrix given last is applied to vertices
// first. Loading a view matrix and then multiplying by a model matrix gives the usual order.
extern MultTransposeMatrixfProc MultTransposeMatrixf;
using MultTransposeMatrixdProc = void(APIENTRY*)(const GLdouble m[16]);
// Same order of multiplication as the float form. Mixing this row layout with glMultMatrixd's
// column layout would silently transpose a matrix.
extern MultTransposeMatrixdProc MultTransposeMatrixd;
using SampleCoverageProc = void(APIENTRY*)(GLclampf value, GLboolean invert);
// Has no effect until sample coverage is enabled and the target is multisampled. With 4 samples a
// value of 0.5 covers about 2 of them; a second draw with the same value and invert set takes the
// remaining ones, which allows a cross-fade without blending.
extern SampleCoverageProc SampleCoverage;
using CompressedTexImage3DProc = void(APIENTRY*)(GLenum target, GLint level, GLenum internalformat,
                                                 GLsizei width, GLsizei height, GLsizei depth, GLint border,
                                                 GLsizei imageSize, const GLvoid* data);
// Compressed uploads pass the byte count in imageSize, and it has to agree exactly with the format
// and dimensions. There is no format and type pair because the data is stored as it comes.
extern CompressedTexImage3DProc CompressedTexImage3D;
using CompressedTexImage2DProc = void(APIENTRY*)(GLenum target, GLint level, GLenum internalformat,
                                                 GLsizei width, GLsizei height, GLint border,
                                                 GLsizei imageSize, const GLvoid* data);
// For block formats the size is counted in whole blocks. With DXT1, 8 bytes per 4 x 4 block, a 64
// x 64 level takes 16 x 16 x 8 = 2048 bytes, and a 5 x 5 level rounds up to 2 x 2 blocks, or 32
// bytes. Even a 1 x 1 mip level takes a full block.
extern CompressedTexImage2DProc CompressedTexImage2D;
using CompressedTexImage1DProc = void(APIENTRY*)(GLenum target, GLint level, GLenum internalformat,
                                                 GLsizei width, GLint border, GLsizei imageSize,
                                                 const GLvoid* data);
// The S3TC formats are defined for two-dimensional images and are refused here, so the presence of
// this pointer says nothing about which formats it accepts.
extern CompressedTexImage1DProc CompressedTexImage1D;
using CompressedTexSubImage3DProc = void(APIENTRY*)(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                    GLint zoffset, GLsizei width, GLsizei height,
                                                    GLsizei depth, GLenum format, GLsizei imageSize,
                                                    const GLvoid* data);
// format has to equal the internal format of the existing texture; compressed data is not
// converted from one scheme to another on upload.
extern CompressedTexSubImage3DProc CompressedTexSubImage3D;
using CompressedTexSubImage2DProc = void(APIENTRY*)(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                    GLsizei width, GLsizei height, GLenum format,
                                                    GLsizei imageSize, const GLvoid* data);
// With S3TC formats the offsets must be multiples of 4, and so must the size unless the region
// reaches the edge of the level. Updating 4 x 4 texels at offset 8, 4 is valid; at offset 6, 4 it
// is an error.
extern CompressedTexSubImage2DProc CompressedTexSubImage2D;
using CompressedTexSubImage1DProc = void(APIENTRY*)(GLenum target, GLint level, GLint xoffset, GLsizei width,
                                                    GLenum format, GLsizei imageSize, const GLvoid* data);
// imageSize covers just the replaced part and not the whole level, since it has to match the
// region's width.
extern CompressedTexSubImage1DProc CompressedTexSubImage1D;
using GetCompressedTexImageProc = void(APIENTRY*)(GLenum target, GLint lod, GLvoid* img);
// The destination has no size argument. Its length must first be asked through the level's
// compressed image size, and calling this for an uncompressed texture is an error.
extern GetCompressedTexImageProc GetCompressedTexImage;
using BlendFuncSeparateProc = void(APIENTRY*)(GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha,
                                              GLenum dfactorAlpha);
// Separate factors matter when the target's alpha is used later. With source alpha and one minus
// source alpha for both parts, alpha 0.5 over 0.5 gives 0.25 + 0.25 = 0.5. With GL_ONE as the
// alpha source factor it gives 0.5 + 0.25 = 0.75, the true combined coverage.
extern BlendFuncSeparateProc BlendFuncSeparate;
using FogCoordfProc = void(APIENTRY*)(GLfloat coord);
// Ignored until the fog coordinate source is switched from fragment depth to the fog coordinate;
// otherwise fog goes on following the distance from the eye.
extern FogCoordfProc FogCoordf;
using FogCoordfvProc = void(APIENTRY*)(const GLfloat* coord);
// Reads a single float through the pointer, which suits a value inside a vertex structure.
extern FogCoordfvProc FogCoordfv;
using FogCoorddProc = void(APIENTRY*)(GLdouble coord);
// The value is a distance and is not limited to 0 to 1. The fog mode and its start, end or density
// still turn it into a fog factor.
extern FogCoorddProc FogCoordd;
using FogCoorddvProc = void(APIENTRY*)(const GLdouble* coord);
extern FogCoorddvProc FogCoorddv;
using FogCoordPointerProc = void(APIENTRY*)(GLenum type, GLsizei stride, const void* pointer);
// Takes effect when the fog coordinate array is enabled as client state. A stride of 0 means
// tightly packed values, not a repeated one, and with an array buffer bound the pointer is a byte
// offset.
extern FogCoordPointerProc FogCoordPointer;
using MultiDrawArraysProc = void(APIENTRY*)(GLenum mode, const GLint* first, const GLsizei* count,
                                            GLsizei drawcount);
// first and count are parallel arrays of drawcount elements. With first {0, 4} and count {4, 4}
// two separate strips are drawn, without the joining triangles that one strip of 8 vertices would
// add.
extern MultiDrawArraysProc MultiDrawArrays;
using MultiDrawElementsProc = void(APIENTRY*)(GLenum mode, const GLsizei* count, GLenum type,
                                              const void* const* indices, GLsizei drawcount);
// indices is an array of pointers, one for each draw. With an element buffer bound every element
// is a byte offset: two draws of 6 unsigned short indices each use offsets 0 and 12.
extern MultiDrawElementsProc MultiDrawElements;
using PointParameterfProc = void(APIENTRY*)(GLenum pname, GLfloat param);
// Accepts the parameters with one value, such as the size limits and the fade threshold. Distance
// attenuation needs three and goes through PointParameterfv.
extern PointParameterfProc PointParameterf;
using PointParameterfvProc = void(APIENTRY*)(GLenum pname, const GLfloat* params);
// For distance attenuation three floats a, b and c are read, and the size is multiplied by sqrt(1
// / (a + b*d + c*d*d)). With (0, 0, 1) a point of size 10 at distance 2 is drawn with size 5.
extern PointParameterfvProc PointParameterfv;
using SecondaryColor3bProc = void(APIENTRY*)(GLbyte red, GLbyte green, GLbyte blue);
// The secondary colour is added after texturing when colour sum or separate specular is in use. It
// has no alpha argument. Signed bytes are scaled, with 127 standing for 1.0.
extern SecondaryColor3bProc SecondaryColor3b;
using SecondaryColor3bvProc = void(APIENTRY*)(const GLbyte* v);
extern SecondaryColor3bvProc SecondaryColor3bv;
using SecondaryColor3dProc = void(APIENTRY*)(GLdouble red, GLdouble green, GLdouble blue);
// Floating-point forms are taken unscaled, so 1.0 is full intensity. Passing 255.0, as one would
// with bytes, leads to a saturated colour.
extern SecondaryColor3dProc SecondaryColor3d;
using SecondaryColor3dvProc = void(APIENTRY*)(const GLdouble* v);
extern SecondaryColor3dvProc SecondaryColor3dv;
using SecondaryColor3fProc = void(APIENTRY*)(GLfloat red, GLfloat green, GLfloat blue);
// Part of the current state like the primary colour, so it carries over to later vertices and
// draws until it is set again.
extern SecondaryColor3fProc SecondaryColor3f;
using SecondaryColor3fvProc = void(APIENTRY*)(const GLfloat* v);
extern SecondaryColor3fvProc SecondaryColor3fv;
using SecondaryColor3iProc = void(APIENTRY*)(GLint red, GLint green, GLint blue);
// Integers are scaled by their full range: 2147483647 is full intensity and 1 is practically
// black. This differs from the integer texture coordinates, which stay unscaled.
extern SecondaryColor3iProc SecondaryColor3i;
using SecondaryColor3ivProc = void(APIENTRY*)(const GLint* v);
extern SecondaryColor3ivProc SecondaryColor3iv;
using SecondaryColor3sProc = void(APIENTRY*)(GLshort red, GLshort green, GLshort blue);
// Full intensity is 32767, so bytes widened to shorts without scaling come out almost black.
extern SecondaryColor3sProc SecondaryColor3s;
using SecondaryColor3svProc = void(APIENTRY*)(const GLshort* v);
extern SecondaryColor3svProc SecondaryColor3sv;
using SecondaryColor3ubProc = void(APIENTRY*)(GLubyte red, GLubyte green, GLubyte blue);
// Maps 0 to 255 onto 0.0 to 1.0, so 51 becomes 0.2. Byte order matters when a packed colour is
// split: the arguments are red, green, blue.
extern SecondaryColor3ubProc SecondaryColor3ub;
using SecondaryColor3ubvProc = void(APIENTRY*)(const GLubyte* v);
// Reads three bytes. With four-byte colours the pointer form still works, since the fourth byte is
// not touched, but the order in memory must be red, green, blue.
extern SecondaryColor3ubvProc SecondaryColor3ubv;
using SecondaryColor3uiProc = void(APIENTRY*)(GLuint red, GLuint green, GLuint blue);
// Full intensity is 4294967295. A packed 32-bit colour is not understood here; each channel needs
// its own integer.
extern SecondaryColor3uiProc SecondaryColor3ui;
using SecondaryColor3uivProc = void(APIENTRY*)(const GLuint* v);
extern SecondaryColor3uivProc SecondaryColor3uiv;
using SecondaryColor3usProc = void(APIENTRY*)(GLushort red, GLushort green, GLushort blue);
// Scales by 65535. A byte channel is widened exactly by multiplying it by 257, as 255 x 257 =
// 65535.
extern SecondaryColor3usProc SecondaryColor3us;
using SecondaryColor3usvProc = void(APIENTRY*)(const GLushort* v);
extern SecondaryColor3usvProc SecondaryColor3usv;
using SecondaryColorPointerProc = void(APIENTRY*)(GLint size, GLenum type, GLsizei stride,
                                                  const void* pointer);
// size has to be 3 although it is an argument. With packed four-byte colours the stride must
// therefore be 4, since a stride of 0 would advance by 3 bytes for unsigned byte data.
extern SecondaryColorPointerProc SecondaryColorPointer;
using WindowPos2dProc = void(APIENTRY*)(GLdouble x, GLdouble y);
// Sets the raster position straight in window pixels, past the matrices and clipping, so the
// position is valid even when it lies outside the window. The origin is the lower left corner, and
// z is taken as 0.
extern WindowPos2dProc WindowPos2d;
using WindowPos2dvProc = void(APIENTRY*)(const GLdouble* v);
extern WindowPos2dvProc WindowPos2dv;
using WindowPos2fProc = void(APIENTRY*)(GLfloat x, GLfloat y);
// Images drawn afterwards start at this point and extend upwards. In a window 600 high, an image
// 32 high that should touch the top edge goes to y = 568.
extern WindowPos2fProc WindowPos2f;
using WindowPos2fvProc = void(APIENTRY*)(const GLfloat* v);
extern WindowPos2fvProc WindowPos2fv;
using WindowPos2iProc = void(APIENTRY*)(GLint x, GLint y);
// Whole pixel positions avoid the rounding questions of fractional ones, which matters for text
// and bitmaps drawn one to one.
extern WindowPos2iProc WindowPos2i;
using WindowPos2ivProc = void(APIENTRY*)(const GLint* v);
extern WindowPos2ivProc WindowPos2iv;
using WindowPos2sProc = void(APIENTRY*)(GLshort x, GLshort y);
// The range of a short, up to 32767, is ample for window coordinates.
extern WindowPos2sProc WindowPos2s;
using WindowPos2svProc = void(APIENTRY*)(const GLshort* v);
extern WindowPos2svProc WindowPos2sv;
using WindowPos3dProc = void(APIENTRY*)(GLdouble x, GLdouble y, GLdouble z);
// z is limited to 0 to 1 and then mapped to the depth range: 0 lands on the near value and 1 on
// the far value, so images can take part in depth testing.
extern WindowPos3dProc WindowPos3d;
using WindowPos3dvProc = void(APIENTRY*)(const GLdouble* v);
extern WindowPos3dvProc WindowPos3dv;
using WindowPos3fProc = void(APIENTRY*)(GLfloat x, GLfloat y, GLfloat z);
// A z of 0.5 with the default depth range stores 0.5 itself. Depth in a perspective view is not
// linear, so that does not mean half the viewing distance.
extern WindowPos3fProc WindowPos3f;
using WindowPos3fvProc = void(APIENTRY*)(const GLfloat* v);
extern WindowPos3fvProc WindowPos3fv;
using WindowPos3iProc = void(APIENTRY*)(GLint x, GLint y, GLint z);
// With integers z can reach just the near or the far end, as everything from 1 upwards is treated
// as 1.
extern WindowPos3iProc WindowPos3i;
using WindowPos3ivProc = void(APIENTRY*)(const GLint* v);
extern WindowPos3ivProc WindowPos3iv;
using WindowPos3sProc = void(APIENTRY*)(GLshort x, GLshort y, GLshort z);
// Like the other forms it also sets the raster colour and texture coordinates from the current
// ones, so these have to be set before the call.
extern WindowPos3sProc WindowPos3s;
using WindowPos3svProc = void(APIENTRY*)(const GLshort* v);
extern WindowPos3svProc WindowPos3sv;
using GenQueriesProc = void(APIENTRY*)(GLsizei n, GLuint* ids);
// Reserves names without creating query objects; an object comes into being when its name is first
// used with BeginQuery.
extern GenQueriesProc GenQueries;
using DeleteQueriesProc = void(APIENTRY*)(GLsizei n, const GLuint* ids);
// Zeros and unknown names in the array are ignored, so an array that was initialised to 0 and
// never filled can be passed without an error.
extern DeleteQueriesProc DeleteQueries;
using IsQueryProc = GLboolean(APIENTRY*)(GLuint id);
// Returns GL_FALSE for a name that GenQueries reserved but BeginQuery has not used yet, so it does
// not tell whether a name is taken.
extern IsQueryProc IsQuery;
using BeginQueryProc = void(APIENTRY*)(GLenum target, GLuint id);
// One query per target can be active at a time, so occlusion queries cannot be nested. Starting a
// query again discards its former result, and an id of 0 is an error.
extern BeginQueryProc BeginQuery;
using EndQueryProc = void(APIENTRY*)(GLenum target);
// Names the target and not the id, because at most one query is active there. The result arrives
// later, when the GPU has finished the draws in between.
extern EndQueryProc EndQuery;
using GetQueryivProc = void(APIENTRY*)(GLenum target, GLenum pname, GLint* params);
// Asks about the target rather than about one query. A counter width of 0 bits means the driver
// accepts queries but does not count, so every result would be useless.
extern GetQueryivProc GetQueryiv;
using GetQueryObjectivProc = void(APIENTRY*)(GLuint id, GLenum pname, GLint* params);
// Asking for the result waits until the GPU has it, which can stall a frame. Asking first whether
// it is available returns at once and lets the caller use the result of an earlier frame instead.
extern GetQueryObjectivProc GetQueryObjectiv;
using GetQueryObjectuivProc = void(APIENTRY*)(GLuint id, GLenum pname, GLuint* params);
// The unsigned form holds counts up to 4294967295. At 1920 x 1080 with 4 samples, one full layer
// is 8294400 samples, so about 517 layers fit.
extern GetQueryObjectuivProc GetQueryObjectuiv;
using BindBufferProc = void(APIENTRY*)(GLenum target, GLuint buffer);
// The binding changes how later pointer arguments are read: as byte offsets while a buffer is
// bound, as addresses while 0 is bound. Forgetting to bind 0 before using client memory makes GL
// take an address for an offset.
extern BindBufferProc BindBuffer;
using DeleteBuffersProc = void(APIENTRY*)(GLsizei n, const GLuint* buffers);
// Deleting a bound buffer returns the current context's binding to 0. Names equal to 0 are
// skipped.
extern DeleteBuffersProc DeleteBuffers;
using GenBuffersProc = void(APIENTRY*)(GLsizei n, GLuint* buffers);
// Returns unused names. The buffer object itself is created by the first BindBuffer, and its
// storage by BufferData.
extern GenBuffersProc GenBuffers;
using IsBufferProc = GLboolean(APIENTRY*)(GLuint buffer);
// Gives GL_FALSE for a generated name that has not been bound yet, so it cannot replace keeping
// track of the names.
extern IsBufferProc IsBuffer;
using BufferDataProc = void(APIENTRY*)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
// Makes a new store, so the former contents and size are gone. With null data the contents are
// undefined; doing this before refilling lets the driver hand out fresh memory while the GPU still
// reads the old one. usage is a hint and does not restrict what may be done.
extern BufferDataProc BufferData;
using BufferSubDataProc = void(APIENTRY*)(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
// Keeps the store and replaces part of it, so offset plus size may not exceed the size given to
// BufferData. In a buffer of 1024 bytes the last 256 start at offset 768. It may have to wait for
// draws that still use the buffer.
extern BufferSubDataProc BufferSubData;
using GetBufferSubDataProc = void(APIENTRY*)(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
// Reads back to client memory and therefore has to wait for pending GPU writes to the buffer.
extern GetBufferSubDataProc GetBufferSubData;
using MapBufferProc = void*(APIENTRY*)(GLenum target, GLenum access);
// Returns null when mapping fails, which must be checked before writing. While a buffer is mapped
// it cannot be used as a source for drawing, so UnmapBuffer has to come before the draw call.
extern MapBufferProc MapBuffer;
using UnmapBufferProc = GLboolean(APIENTRY*)(GLenum target);
// The result matters: GL_FALSE says that the contents were lost while mapped, for example through
// a change of display mode, and must be written again. The mapped pointer is invalid afterwards in
// either case.
extern UnmapBufferProc UnmapBuffer;
using GetBufferParameterivProc = void(APIENTRY*)(GLenum target, GLenum pname, GLint* params);
// Works on the buffer bound to the target, not on a name. Size, usage, access and the mapped state
// can be asked.
extern GetBufferParameterivProc GetBufferParameteriv;
using GetBufferPointervProc = void(APIENTRY*)(GLenum target, GLenum pname, void** params);
// Yields the address that MapBuffer returned, or null while the buffer is not mapped, without
// mapping anything itself.
extern GetBufferPointervProc GetBufferPointerv;
using BlendEquationSeparateProc = void(APIENTRY*)(GLenum modeRGB, GLenum modeAlpha);
// Allows, for instance, adding colours while keeping the larger alpha. BlendEquation sets both
// parts at once, so a later call to it undoes the difference.
extern BlendEquationSeparateProc BlendEquationSeparate;
using DrawBuffersProc = void(APIENTRY*)(GLsizei n, const GLenum* bufs);
// Element i receives fragment output i, and GL_NONE discards that output. With {attachment 0,
// GL_NONE, attachment 2}, output 1 is written nowhere. Outputs beyond n are dropped as well.
extern DrawBuffersProc DrawBuffers;
using StencilOpSeparateProc = void(APIENTRY*)(GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass);
// The three operations are for a failed stencil test, a passed stencil but failed depth test, and
// both passed. Two calls, one for each face, let shadow volumes count up and down in a single pass
// instead of two.
extern StencilOpSeparateProc StencilOpSeparate;
using StencilFuncSeparateProc = void(APIENTRY*)(GLenum face, GLenum func, GLint ref, GLuint mask);
// mask is applied to the reference and to the stored value before they are compared. With ref 5
// and mask 3 the comparison uses 1, so a stored 9, which also gives 1, counts as equal.
extern StencilFuncSeparateProc StencilFuncSeparate;
using StencilMaskSeparateProc = void(APIENTRY*)(GLenum face, GLuint mask);
// Limits which bits are written, unlike the mask of StencilFuncSeparate, which limits which are
// compared. Clearing obeys the front mask, so a mask left at 0 keeps the stencil buffer from being
// cleared.
extern StencilMaskSeparateProc StencilMaskSeparate;
using AttachShaderProc = void(APIENTRY*)(GLuint program, GLuint shader);
// May be called before the shader has source or is compiled; what counts is its state when
// LinkProgram runs. Attaching the same shader twice to one program is an error.
extern AttachShaderProc AttachShader;
using BindAttribLocationProc = void(APIENTRY*)(GLuint program, GLuint index, const GLchar* name);
// Takes effect at the next LinkProgram, so calling it on a linked program changes nothing until it
// is linked again. Fixed indices let several programs share one vertex array setup.
extern BindAttribLocationProc BindAttribLocation;
using CompileShaderProc = void(APIENTRY*)(GLuint shader);
// Returns nothing; success has to be asked with GetShaderiv, and the messages come from
// GetShaderInfoLog.
extern CompileShaderProc CompileShader;
using CreateProgramProc = GLuint(APIENTRY*)(void);
// A result of 0 means failure, since 0 is not a valid program. The object starts empty and needs
// shaders and a link before use.
extern CreateProgramProc CreateProgram;
using CreateShaderProc = GLuint(APIENTRY*)(GLenum type);
// type fixes the stage for good, and 0 means failure. Shaders and programs share one name space,
// so a number identifies one or the other.
extern CreateShaderProc CreateShader;
using DeleteProgramProc = void(APIENTRY*)(GLuint program);
// A program in use is just marked and disappears when it is no longer current; its shaders are
// then detached, not deleted, unless they were marked too.
extern DeleteProgramProc DeleteProgram;
using DeleteShaderProc = void(APIENTRY*)(GLuint shader);
// An attached shader is marked and lives on until it is detached. Deleting shaders right after a
// successful link is therefore fine and leaves the program as their last holder.
extern DeleteShaderProc DeleteShader;
using DetachShaderProc = void(APIENTRY*)(GLuint program, GLuint shader);
// Does not alter an executable that is already linked. A shader marked for deletion is freed when
// its last attachment goes.
extern DetachShaderProc DetachShader;
using DisableVertexAttribArrayProc = void(APIENTRY*)(GLuint index);
// With its array off, an attribute takes the same constant value for every vertex, namely the one
// set by the VertexAttrib calls.
extern DisableVertexAttribArrayProc DisableVertexAttribArray;
using EnableVertexAttribArrayProc = void(APIENTRY*)(GLuint index);
// An enabled array is read at draw time, so it needs a valid VertexAttribPointer by then. Leaving
// an array enabled that the next mesh does not supply can make GL read outside memory.
extern EnableVertexAttribArrayProc EnableVertexAttribArray;
using GetActiveAttribProc = void(APIENTRY*)(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                            GLint* size, GLenum* type, GLchar* name);
// index runs over the active attributes, from 0 to their count minus 1, and is not a location;
// GetAttribLocation turns the returned name into one. length excludes the terminator while bufSize
// includes it.
extern GetActiveAttribProc GetActiveAttrib;
using GetActiveUniformProc = void(APIENTRY*)(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                             GLint* size, GLenum* type, GLchar* name);
// Lists just the uniforms that the linker kept. size is 1 for a plain uniform and the number of
// elements in use for an array, and type tells which Uniform call fits.
extern GetActiveUniformProc GetActiveUniform;
using GetAttachedShadersProc = void(APIENTRY*)(GLuint program, GLsizei maxCount, GLsizei* count,
                                               GLuint* shaders);
// Writes up to maxCount names and the real number written in count. This allows detaching all
// shaders without having kept their names.
extern GetAttachedShadersProc GetAttachedShaders;
using GetAttribLocationProc = GLint(APIENTRY*)(GLuint program, const GLchar* name);
// Gives -1 for an attribute that was not declared, was optimised away or has the reserved gl_
// prefix. Passing that on as an unsigned index turns it into 4294967295, so it has to be tested
// first.
extern GetAttribLocationProc GetAttribLocation;
using GetProgramivProc = void(APIENTRY*)(GLuint program, GLenum pname, GLint* params);
// The link status tells whether LinkProgram worked. The log length includes the terminator, so a
// buffer of exactly that size is enough, and 0 means there is no log.
extern GetProgramivProc GetProgramiv;
using GetProgramInfoLogProc = void(APIENTRY*)(GLuint program, GLsizei bufSize, GLsizei* length,
                                              GLchar* infoLog);
// Cuts the text to bufSize - 1 characters and terminates it. A log can hold warnings even after a
// successful link.
extern GetProgramInfoLogProc GetProgramInfoLog;
using GetShaderivProc = void(APIENTRY*)(GLuint shader, GLenum pname, GLint* params);
// Answers for one shader, so each stage's compile status has to be checked separately before the
// program is linked.
extern GetShaderivProc GetShaderiv;
using GetShaderInfoLogProc = void(APIENTRY*)(GLuint shader, GLsizei bufSize, GLsizei* length,
                                             GLchar* infoLog);
// The wording of the log differs between drivers, so it is for people to read and not for code to
// decide on.
extern GetShaderInfoLogProc GetShaderInfoLog;
using GetShaderSourceProc = void(APIENTRY*)(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* source);
// Returns all source strings joined into one, so the boundaries of the pieces passed to
// ShaderSource are lost.
extern GetShaderSourceProc GetShaderSource;
using GetUniformLocationProc = GLint(APIENTRY*)(GLuint program, const GLchar* name);
// Needs a linked program. Locations may change when it is linked again, so stored ones must be
// asked anew. A result of -1 for an unused uniform can be passed to the Uniform calls, which then
// ignore it.
extern GetUniformLocationProc GetUniformLocation;
using GetUniformfvProc = void(APIENTRY*)(GLuint program, GLint location, GLfloat* params);
// Writes as many values as the uniform's type has, up to 16 floats for a 4 x 4 matrix, with no
// size argument to limit it. An array is read one element per location.
extern GetUniformfvProc GetUniformfv;
using GetUniformivProc = void(APIENTRY*)(GLuint program, GLint location, GLint* params);
// Sampler uniforms give back the texture unit number and not the name of the texture bound there.
extern GetUniformivProc GetUniformiv;
using GetVertexAttribdvProc = void(APIENTRY*)(GLuint index, GLenum pname, GLdouble* params);
// The current attribute value writes four numbers, while the array parameters write one.
extern GetVertexAttribdvProc GetVertexAttribdv;
using GetVertexAttribfvProc = void(APIENTRY*)(GLuint index, GLenum pname, GLfloat* params);
extern GetVertexAttribfvProc GetVertexAttribfv;
using GetVertexAttribivProc = void(APIENTRY*)(GLuint index, GLenum pname, GLint* params);
// Suits the array settings, such as the enabled flag, size, stride and the buffer that was bound
// when the pointer was set.
extern GetVertexAttribivProc GetVertexAttribiv;
using GetVertexAttribPointervProc = void(APIENTRY*)(GLuint index, GLenum pname, void** pointer);
// If a buffer was bound when the pointer was set, the result is a byte offset in pointer form and
// must not be dereferenced.
extern GetVertexAttribPointervProc GetVertexAttribPointerv;
using IsProgramProc = GLboolean(APIENTRY*)(GLuint program);
// Returns GL_FALSE for shader names, which come from the same number range.
extern IsProgramProc IsProgram;
using IsShaderProc = GLboolean(APIENTRY*)(GLuint shader);
// Stays GL_TRUE for a shader that was marked for deletion but is still attached.
extern IsShaderProc IsShader;
using LinkProgramProc = void(APIENTRY*)(GLuint program);
// Resets all uniforms to their initial values, mostly 0, so they have to be set again afterwards.
// A failed link leaves the program without a usable new executable, and the link status is the way
// to find out.
extern LinkProgramProc LinkProgram;
using ShaderSourceProc = void(APIENTRY*)(GLuint shader, GLsizei count, const GLchar* const* string,
                                         const GLint* length);
// Copies the strings, so the caller may free them at once, and replaces former source. With a null
// length every string must be terminated. Several strings are joined as they stand, which allows a
// common header to go before the text; a missing line break between them would merge two lines.
extern ShaderSourceProc ShaderSource;
using UseProgramProc = void(APIENTRY*)(GLuint program);
// Program 0 returns to the fixed pipeline. The Uniform calls act on the current program, so it has
// to be selected before they are made. Using a program that failed to link is an error and leaves
// the former one in place.
extern UseProgramProc UseProgram;
using Uniform1fProc = void(APIENTRY*)(GLint location, GLfloat v0);
// The value is stored in the program that is current at the time and stays there while other
// programs are used. The call must match the declared type, so setting a vec2 with it is an error.
extern Uniform1fProc Uniform1f;
using Uniform2fProc = void(APIENTRY*)(GLint location, GLfloat v0, GLfloat v1);
extern Uniform2fProc Uniform2f;
using Uniform3fProc = void(APIENTRY*)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2);
// Fits a vec3 exactly; a colour declared as vec4 needs Uniform4f, as the missing component is not
// filled in.
extern Uniform3fProc Uniform3f;
using Uniform4fProc = void(APIENTRY*)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
// The largest of the scalar forms. Matrices cannot be set with it row by row and need the
// UniformMatrix calls.
extern Uniform4fProc Uniform4f;
using Uniform1iProc = void(APIENTRY*)(GLint location, GLint v0);
// Also the way to bind a sampler to a texture unit, given as 0, 1, 2 and not as GL_TEXTURE0 plus
// the unit. Two samplers of different types must not point to the same unit when drawing.
extern Uniform1iProc Uniform1i;
using Uniform2iProc = void(APIENTRY*)(GLint location, GLint v0, GLint v1);
extern Uniform2iProc Uniform2i;
using Uniform3iProc = void(APIENTRY*)(GLint location, GLint v0, GLint v1, GLint v2);
extern Uniform3iProc Uniform3i;
using Uniform4iProc = void(APIENTRY*)(GLint location, GLint v0, GLint v1, GLint v2, GLint v3);
// For ivec4 and bvec4 uniforms; for booleans every value other than 0 counts as true. A vec4 does
// not accept integers through this call.
extern Uniform4iProc Uniform4i;
using Uniform1fvProc = void(APIENTRY*)(GLint location, GLsizei count, const GLfloat* value);
// count is the number of array elements and 1 for a uniform that is not an array. Elements beyond
// the declared array are ignored.
extern Uniform1fvProc Uniform1fv;
using Uniform2fvProc = void(APIENTRY*)(GLint location, GLsizei count, const GLfloat* value);
// Reads 2 x count floats, so count 3 takes 6 floats and fills three vec2 elements.
extern Uniform2fvProc Uniform2fv;
using Uniform3fvProc = void(APIENTRY*)(GLint location, GLsizei count, const GLfloat* value);
// Reads tightly packed triples. An array of four-float vectors would shift: the second element
// would begin with the fourth float of the first.
extern Uniform3fvProc Uniform3fv;
using Uniform4fvProc = void(APIENTRY*)(GLint location, GLsizei count, const GLfloat* value);
// Reads 4 x count floats. Skinning palettes are often sent this way, three rows per bone, so 20
// bones take count 60 and 240 floats.
extern Uniform4fvProc Uniform4fv;
using Uniform1ivProc = void(APIENTRY*)(GLint location, GLsizei count, const GLint* value);
// With samplers this sets a whole array of them at once, one texture unit number for each element.
extern Uniform1ivProc Uniform1iv;
using Uniform2ivProc = void(APIENTRY*)(GLint location, GLsizei count, const GLint* value);
extern Uniform2ivProc Uniform2iv;
using Uniform3ivProc = void(APIENTRY*)(GLint location, GLsizei count, const GLint* value);
extern Uniform3ivProc Uniform3iv;
using Uniform4ivProc = void(APIENTRY*)(GLint location, GLsizei count, const GLint* value);
// Reads 4 x count integers, and like the scalar form is refused for uniforms of floating-point
// type.
extern Uniform4ivProc Uniform4iv;
using UniformMatrix2fvProc = void(APIENTRY*)(GLint location, GLsizei count, GLboolean transpose,
                                             const GLfloat* value);
// Reads 4 floats per matrix, column by column unless transpose is GL_TRUE.
extern UniformMatrix2fvProc UniformMatrix2fv;
using UniformMatrix3fvProc = void(APIENTRY*)(GLint location, GLsizei count, GLboolean transpose,
                                             const GLfloat* value);
// Reads 9 packed floats per matrix. The upper left part of a 4 x 4 matrix cannot be passed in
// place, because its columns lie 4 floats apart and not 3.
extern UniformMatrix3fvProc UniformMatrix3fv;
using UniformMatrix4fvProc = void(APIENTRY*)(GLint location, GLsizei count, GLboolean transpose,
                                             const GLfloat* value);
// With transpose GL_FALSE the 16 floats are columns, and the translation is at indices 12 to 14
// for column vectors. Row-ordered matrices pass GL_TRUE instead of being rearranged first. count
// counts matrices and not floats.
extern UniformMatrix4fvProc UniformMatrix4fv;
using ValidateProgramProc = void(APIENTRY*)(GLuint program);
// Checks whether the program could run with the state of this moment, such as its sampler units.
// The answer is read with GetProgramiv and is outdated as soon as that state changes, so it serves
// diagnosis and not the normal draw path.
extern ValidateProgramProc ValidateProgram;
using VertexAttrib1dProc = void(APIENTRY*)(GLuint index, GLdouble x);
// Sets the constant value used while the attribute's array is off. Missing components become 0, 0
// and 1. In immediate mode, setting attribute 0 also emits a vertex, so it must come last.
extern VertexAttrib1dProc VertexAttrib1d;
using VertexAttrib1dvProc = void(APIENTRY*)(GLuint index, const GLdouble* v);
extern VertexAttrib1dvProc VertexAttrib1dv;
using VertexAttrib1fProc = void(APIENTRY*)(GLuint index, GLfloat x);
// A single float such as a weight arrives in a vec4 input as (x, 0, 0, 1).
extern VertexAttrib1fProc VertexAttrib1f;
using VertexAttrib1fvProc = void(APIENTRY*)(GLuint index, const GLfloat* v);
extern VertexAttrib1fvProc VertexAttrib1fv;
using VertexAttrib1sProc = void(APIENTRY*)(GLuint index, GLshort x);
// Without the N in the name, integers become floats of the same value: 300 arrives as 300.0.
extern VertexAttrib1sProc VertexAttrib1s;
using VertexAttrib1svProc = void(APIENTRY*)(GLuint index, const GLshort* v);
extern VertexAttrib1svProc VertexAttrib1sv;
using VertexAttrib2dProc = void(APIENTRY*)(GLuint index, GLdouble x, GLdouble y);
// The value is kept in single precision for ordinary shader inputs, so double arguments bring no
// extra accuracy.
extern VertexAttrib2dProc VertexAttrib2d;
using VertexAttrib2dvProc = void(APIENTRY*)(GLuint index, const GLdouble* v);
extern VertexAttrib2dvProc VertexAttrib2dv;
using VertexAttrib2fProc = void(APIENTRY*)(GLuint index, GLfloat x, GLfloat y);
// Suits a constant texture coordinate; z becomes 0 and w becomes 1.
extern VertexAttrib2fProc VertexAttrib2f;
using VertexAttrib2fvProc = void(APIENTRY*)(GLuint index, const GLfloat* v);
extern VertexAttrib2fvProc VertexAttrib2fv;
using VertexAttrib2sProc = void(APIENTRY*)(GLuint index, GLshort x, GLshort y);
// Unscaled shorts suit values such as texel positions, which the shader divides by the texture
// size.
extern VertexAttrib2sProc VertexAttrib2s;
using VertexAttrib2svProc = void(APIENTRY*)(GLuint index, const GLshort* v);
extern VertexAttrib2svProc VertexAttrib2sv;
using VertexAttrib3dProc = void(APIENTRY*)(GLuint index, GLdouble x, GLdouble y, GLdouble z);
// w becomes 1, so a position given with three components can be multiplied by a 4 x 4 matrix
// directly.
extern VertexAttrib3dProc VertexAttrib3d;
using VertexAttrib3dvProc = void(APIENTRY*)(GLuint index, const GLdouble* v);
extern VertexAttrib3dvProc VertexAttrib3dv;
using VertexAttrib3fProc = void(APIENTRY*)(GLuint index, GLfloat x, GLfloat y, GLfloat z);
// For a normal the implied w of 1 would let a translation act on it, so the shader has to take
// just the first three components.
extern VertexAttrib3fProc VertexAttrib3f;
using VertexAttrib3fvProc = void(APIENTRY*)(GLuint index, const GLfloat* v);
extern VertexAttrib3fvProc VertexAttrib3fv;
using VertexAttrib3sProc = void(APIENTRY*)(GLuint index, GLshort x, GLshort y, GLshort z);
// Unscaled, so a normal packed into shorts would arrive with lengths in the thousands; the
// four-component N forms scale instead.
extern VertexAttrib3sProc VertexAttrib3s;
using VertexAttrib3svProc = void(APIENTRY*)(GLuint index, const GLshort* v);
extern VertexAttrib3svProc VertexAttrib3sv;
using VertexAttrib4NbvProc = void(APIENTRY*)(GLuint index, const GLbyte* v);
// The N stands for normalised: signed bytes are brought to -1 to 1, with 127 giving 1.0.
extern VertexAttrib4NbvProc VertexAttrib4Nbv;
using VertexAttrib4NivProc = void(APIENTRY*)(GLuint index, const GLint* v);
// Scales by the full integer range, so small integers come out close to 0.
extern VertexAttrib4NivProc VertexAttrib4Niv;
using VertexAttrib4NsvProc = void(APIENTRY*)(GLuint index, const GLshort* v);
// Scales signed shorts, with 32767 giving 1.0, which suits packed normals and tangents.
extern VertexAttrib4NsvProc VertexAttrib4Nsv;
using VertexAttrib4NubProc = void(APIENTRY*)(GLuint index, GLubyte x, GLubyte y, GLubyte z, GLubyte w);
// Takes a colour directly as four bytes: (255, 0, 51, 255) arrives as (1.0, 0.0, 0.2, 1.0).
extern VertexAttrib4NubProc VertexAttrib4Nub;
using VertexAttrib4NubvProc = void(APIENTRY*)(GLuint index, const GLubyte* v);
// Reads four consecutive bytes in the order x, y, z, w. A colour stored as blue, green, red, alpha
// arrives with red and blue exchanged.
extern VertexAttrib4NubvProc VertexAttrib4Nubv;
using VertexAttrib4NuivProc = void(APIENTRY*)(GLuint index, const GLuint* v);
// Scales by 4294967295, so each component needs its own 32-bit integer.
extern VertexAttrib4NuivProc VertexAttrib4Nuiv;
using VertexAttrib4NusvProc = void(APIENTRY*)(GLuint index, const GLushort* v);
// Scales unsigned shorts by 65535, so 65535 arrives as 1.0.
extern VertexAttrib4NusvProc VertexAttrib4Nusv;
using VertexAttrib4bvProc = void(APIENTRY*)(GLuint index, const GLbyte* v);
// The unscaled counterpart of VertexAttrib4Nbv: 127 arrives as 127.0.
extern VertexAttrib4bvProc VertexAttrib4bv;
using VertexAttrib4dProc = void(APIENTRY*)(GLuint index, GLdouble x, GLdouble y, GLdouble z, GLdouble w);
// w is passed explicitly, so it has to be 1 for a point and 0 for a direction.
extern VertexAttrib4dProc VertexAttrib4d;
using VertexAttrib4dvProc = void(APIENTRY*)(GLuint index, const GLdouble* v);
extern VertexAttrib4dvProc VertexAttrib4dv;
using VertexAttrib4fProc = void(APIENTRY*)(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
// Sets all four components, so nothing from an earlier, shorter call remains. A typical use is a
// constant white for meshes without a colour array.
extern VertexAttrib4fProc VertexAttrib4f;
using VertexAttrib4fvProc = void(APIENTRY*)(GLuint index, const GLfloat* v);
extern VertexAttrib4fvProc VertexAttrib4fv;
using VertexAttrib4ivProc = void(APIENTRY*)(GLuint index, const GLint* v);
// Converts to floats, so magnitudes above 16777216 can lose their last digits.
extern VertexAttrib4ivProc VertexAttrib4iv;
using VertexAttrib4sProc = void(APIENTRY*)(GLuint index, GLshort x, GLshort y, GLshort z, GLshort w);
// Every short is exactly representable as a float, so no digits are lost.
extern VertexAttrib4sProc VertexAttrib4s;
using VertexAttrib4svProc = void(APIENTRY*)(GLuint index, const GLshort* v);
extern VertexAttrib4svProc VertexAttrib4sv;
using VertexAttrib4ubvProc = void(APIENTRY*)(GLuint index, const GLubyte* v);
// Unscaled bytes suit bone indices, which must arrive as whole numbers: 17 stays 17.0, where the
// normalised form would give 0.0667.
extern VertexAttrib4ubvProc VertexAttrib4ubv;
using VertexAttrib4uivProc = void(APIENTRY*)(GLuint index, const GLuint* v);
// Floats hold whole numbers exactly up to 16777216, so large identifiers may be rounded.
extern VertexAttrib4uivProc VertexAttrib4uiv;
using VertexAttrib4usvProc = void(APIENTRY*)(GLuint index, const GLushort* v);
// Unsigned shorts reach 65535 without loss, enough for indices beyond the range of a byte.
extern VertexAttrib4usvProc VertexAttrib4usv;
using VertexAttribPointerProc = void(APIENTRY*)(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                GLsizei stride, const void* pointer);
// Remembers the buffer bound to GL_ARRAY_BUFFER at this moment, so binding another one later does
// not move the array. normalized decides whether integers are scaled: byte 255 becomes 1.0 or
// stays 255.0. For a vertex of 3 position floats and 4 colour bytes, the stride is 16 and the
// colour's offset is 12.
extern VertexAttribPointerProc VertexAttribPointer;
using IsRenderbufferEXTProc = GLboolean(APIENTRY*)(GLuint renderbuffer);
// A name that was generated but not yet bound gives GL_FALSE.
extern IsRenderbufferEXTProc IsRenderbufferEXT;
using BindRenderbufferEXTProc = void(APIENTRY*)(GLenum target, GLuint renderbuffer);
// The binding serves RenderbufferStorageEXT and the parameter query. It does not attach anything
// to a framebuffer.
extern BindRenderbufferEXTProc BindRenderbufferEXT;
using DeleteRenderbuffersEXTProc = void(APIENTRY*)(GLsizei n, const GLuint* renderbuffers);
// Detaches the renderbuffer from the framebuffer bound at the time, but not from others, which
// would be left incomplete or with a stale attachment.
extern DeleteRenderbuffersEXTProc DeleteRenderbuffersEXT;
using GenRenderbuffersEXTProc = void(APIENTRY*)(GLsizei n, GLuint* renderbuffers);
// Names alone are reserved; the first bind creates the object and it has no storage until that is
// requested.
extern GenRenderbuffersEXTProc GenRenderbuffersEXT;
using RenderbufferStorageEXTProc = void(APIENTRY*)(GLenum target, GLenum internalformat, GLsizei width,
                                                   GLsizei height);
// Allocates one image with undefined contents, without mip levels and not usable as a texture. A
// depth buffer attached next to a colour texture has to have the same width and height, as this
// extension demands equal sizes.
extern RenderbufferStorageEXTProc RenderbufferStorageEXT;
using GetRenderbufferParameterivEXTProc = void(APIENTRY*)(GLenum target, GLenum pname, GLint* params);
// The real bits per channel can differ from what the internal format suggested, and this is where
// they can be read.
extern GetRenderbufferParameterivEXTProc GetRenderbufferParameterivEXT;
using IsFramebufferEXTProc = GLboolean(APIENTRY*)(GLuint framebuffer);
// Returns GL_FALSE for 0, since the window's own framebuffer is not a framebuffer object.
extern IsFramebufferEXTProc IsFramebufferEXT;
using BindFramebufferEXTProc = void(APIENTRY*)(GLenum target, GLuint framebuffer);
// Binding 0 returns to the window. The viewport is not changed along with the binding, so it has
// to be set for the size of the new target.
extern BindFramebufferEXTProc BindFramebufferEXT;
using DeleteFramebuffersEXTProc = void(APIENTRY*)(GLsizei n, const GLuint* framebuffers);
// Deleting the bound framebuffer binds 0 again. The attached textures and renderbuffers are not
// deleted with it.
extern DeleteFramebuffersEXTProc DeleteFramebuffersEXT;
using GenFramebuffersEXTProc = void(APIENTRY*)(GLsizei n, GLuint* framebuffers);
extern GenFramebuffersEXTProc GenFramebuffersEXT;
using CheckFramebufferStatusEXTProc = GLenum(APIENTRY*)(GLenum target);
// Anything but the complete status means that draws fail with an error and write nothing. Drivers
// may refuse combinations of formats on their own, so the check belongs after the attachments have
// been set. A result of 0 signals an error in the call itself.
extern CheckFramebufferStatusEXTProc CheckFramebufferStatusEXT;
using FramebufferTexture1DEXTProc = void(APIENTRY*)(GLenum target, GLenum attachment, GLenum textarget,
                                                    GLuint texture, GLint level);
// Texture 0 detaches whatever was there, and the remaining arguments are then ignored.
extern FramebufferTexture1DEXTProc FramebufferTexture1DEXT;
using FramebufferTexture2DEXTProc = void(APIENTRY*)(GLenum target, GLenum attachment, GLenum textarget,
                                                    GLuint texture, GLint level);
// For a cube map textarget names one face, so rendering all six takes six calls. Attaching level 2
// of a 256 x 256 texture gives a 64 x 64 target. Sampling the same level while it is attached
// gives undefined results.
extern FramebufferTexture2DEXTProc FramebufferTexture2DEXT;
using FramebufferTexture3DEXTProc = void(APIENTRY*)(GLenum target, GLenum attachment, GLenum textarget,
                                                    GLuint texture, GLint level, GLint zoffset);
// Attaches one slice of a volume, chosen by zoffset, so rendering into 16 slices means changing
// the attachment 16 times.
extern FramebufferTexture3DEXTProc FramebufferTexture3DEXT;
using FramebufferRenderbufferEXTProc = void(APIENTRY*)(GLenum target, GLenum attachment,
                                                       GLenum renderbuffertarget, GLuint renderbuffer);
// Packed depth and stencil storage has to be attached twice, once at the depth and once at the
// stencil attachment, as each point is set separately.
extern FramebufferRenderbufferEXTProc FramebufferRenderbufferEXT;
using GetFramebufferAttachmentParameterivEXTProc = void(APIENTRY*)(GLenum target, GLenum attachment,
                                                                   GLenum pname, GLint* params);
// Asking for the object type first tells whether a texture or a renderbuffer is attached; the
// level and face queries are errors for a renderbuffer.
extern GetFramebufferAttachmentParameterivEXTProc GetFramebufferAttachmentParameterivEXT;
using GenerateMipmapEXTProc = void(APIENTRY*)(GLenum target);
// Rebuilds the lower levels from the base level of the texture bound to the target. Rendering into
// level 0 does not do that by itself, so the call belongs after the draw and before sampling. A
// 256 x 256 texture gets 8 further levels, down to 1 x 1.
extern GenerateMipmapEXTProc GenerateMipmapEXT;
using BlitFramebufferEXTProc = void(APIENTRY*)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1,
                                               GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1,
                                               GLbitfield mask, GLenum filter);
// The arguments are corner coordinates and not sizes, so a full 640 x 480 copy is 0, 0, 640, 480.
// Exchanging two edges on one side mirrors the image: destination y from 480 to 0 flips it. Depth
// and stencil demand GL_NEAREST, and resolving samples demands rectangles of equal size.
extern BlitFramebufferEXTProc BlitFramebufferEXT;
using RenderbufferStorageMultisampleEXTProc = void(APIENTRY*)(GLenum target, GLsizei samples,
                                                              GLenum internalformat, GLsizei width,
                                                              GLsizei height);
// samples is a minimum, so a request for 3 may yield 4, and 0 gives ordinary storage. Every
// attachment of a framebuffer needs the same number of samples, so colour and depth should be
// requested alike. The samples cannot be used as a texture; BlitFramebufferEXT has to resolve them
// first.
extern RenderbufferStorageMultisampleEXTProc RenderbufferStorageMultisampleEXT;

} // namespace gl

// Every entry point with its group: X(group, name without the gl prefix).
#define VELMOTH_GL_ENTRY_POINTS(X)                                                                           \
    X(GL_GROUP_12, BlendColor)                                                                               \
    X(GL_GROUP_12, BlendEquation)                                                                            \
    X(GL_GROUP_12, DrawRangeElements)                                                                        \
    X(GL_GROUP_12, TexImage3D)                                                                               \
    X(GL_GROUP_12, TexSubImage3D)                                                                            \
    X(GL_GROUP_12, CopyTexSubImage3D)                                                                        \
    X(GL_GROUP_12_IMAGING, ColorTable)                                                                       \
    X(GL_GROUP_12_IMAGING, ColorTableParameterfv)                                                            \
    X(GL_GROUP_12_IMAGING, ColorTableParameteriv)                                                            \
    X(GL_GROUP_12_IMAGING, CopyColorTable)                                                                   \
    X(GL_GROUP_12_IMAGING, GetColorTable)                                                                    \
    X(GL_GROUP_12_IMAGING, GetColorTableParameterfv)                                                         \
    X(GL_GROUP_12_IMAGING, GetColorTableParameteriv)                                                         \
    X(GL_GROUP_12_IMAGING, ColorSubTable)                                                                    \
    X(GL_GROUP_12_IMAGING, CopyColorSubTable)                                                                \
    X(GL_GROUP_12_IMAGING, ConvolutionFilter1D)                                                              \
    X(GL_GROUP_12_IMAGING, ConvolutionFilter2D)                                                              \
    X(GL_GROUP_12_IMAGING, ConvolutionParameterf)                                                            \
    X(GL_GROUP_12_IMAGING, ConvolutionParameterfv)                                                           \
    X(GL_GROUP_12_IMAGING, ConvolutionParameteri)                                                            \
    X(GL_GROUP_12_IMAGING, ConvolutionParameteriv)                                                           \
    X(GL_GROUP_12_IMAGING, CopyConvolutionFilter1D)                                                          \
    X(GL_GROUP_12_IMAGING, CopyConvolutionFilter2D)                                                          \
    X(GL_GROUP_12_IMAGING, GetConvolutionFilter)                                                             \
    X(GL_GROUP_12_IMAGING, GetConvolutionParameterfv)                                                        \
    X(GL_GROUP_12_IMAGING, GetConvolutionParameteriv)                                                        \
    X(GL_GROUP_12_IMAGING, GetSeparableFilter)                                                               \
    X(GL_GROUP_12_IMAGING, SeparableFilter2D)                                                                \
    X(GL_GROUP_12_IMAGING, GetHistogram)                                                                     \
    X(GL_GROUP_12_IMAGING, GetHistogramParameterfv)                                                          \
    X(GL_GROUP_12_IMAGING, GetHistogramParameteriv)                                                          \
    X(GL_GROUP_12_IMAGING, GetMinmax)                                                                        \
    X(GL_GROUP_12_IMAGING, GetMinmaxParameterfv)                                                             \
    X(GL_GROUP_12_IMAGING, GetMinmaxParameteriv)                                                             \
    X(GL_GROUP_12_IMAGING, Histogram)                                                                        \
    X(GL_GROUP_12_IMAGING, Minmax)                                                                           \
    X(GL_GROUP_12_IMAGING, ResetHistogram)                                                                   \
    X(GL_GROUP_12_IMAGING, ResetMinmax)                                                                      \
    X(GL_GROUP_13, ActiveTexture)                                                                            \
    X(GL_GROUP_13, ClientActiveTexture)                                                                      \
    X(GL_GROUP_13, MultiTexCoord1d)                                                                          \
    X(GL_GROUP_13, MultiTexCoord1dv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord1f)                                                                          \
    X(GL_GROUP_13, MultiTexCoord1fv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord1i)                                                                          \
    X(GL_GROUP_13, MultiTexCoord1iv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord1s)                                                                          \
    X(GL_GROUP_13, MultiTexCoord1sv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord2d)                                                                          \
    X(GL_GROUP_13, MultiTexCoord2dv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord2f)                                                                          \
    X(GL_GROUP_13, MultiTexCoord2fv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord2i)                                                                          \
    X(GL_GROUP_13, MultiTexCoord2iv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord2s)                                                                          \
    X(GL_GROUP_13, MultiTexCoord2sv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord3d)                                                                          \
    X(GL_GROUP_13, MultiTexCoord3dv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord3f)                                                                          \
    X(GL_GROUP_13, MultiTexCoord3fv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord3i)                                                                          \
    X(GL_GROUP_13, MultiTexCoord3iv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord3s)                                                                          \
    X(GL_GROUP_13, MultiTexCoord3sv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord4d)                                                                          \
    X(GL_GROUP_13, MultiTexCoord4dv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord4f)                                                                          \
    X(GL_GROUP_13, MultiTexCoord4fv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord4i)                                                                          \
    X(GL_GROUP_13, MultiTexCoord4iv)                                                                         \
    X(GL_GROUP_13, MultiTexCoord4s)                                                                          \
    X(GL_GROUP_13, MultiTexCoord4sv)                                                                         \
    X(GL_GROUP_13, LoadTransposeMatrixf)                                                                     \
    X(GL_GROUP_13, LoadTransposeMatrixd)                                                                     \
    X(GL_GROUP_13, MultTransposeMatrixf)                                                                     \
    X(GL_GROUP_13, MultTransposeMatrixd)                                                                     \
    X(GL_GROUP_13, SampleCoverage)                                                                           \
    X(GL_GROUP_13, CompressedTexImage3D)                                                                     \
    X(GL_GROUP_13, CompressedTexImage2D)                                                                     \
    X(GL_GROUP_13, CompressedTexImage1D)                                                                     \
    X(GL_GROUP_13, CompressedTexSubImage3D)                                                                  \
    X(GL_GROUP_13, CompressedTexSubImage2D)                                                                  \
    X(GL_GROUP_13, CompressedTexSubImage1D)                                                                  \
    X(GL_GROUP_13, GetCompressedTexImage)                                                                    \
    X(GL_GROUP_14, BlendFuncSeparate)                                                                        \
    X(GL_GROUP_14, FogCoordf)                                                                                \
    X(GL_GROUP_14, FogCoordfv)                                                                               \
    X(GL_GROUP_14, FogCoordd)                                                                                \
    X(GL_GROUP_14, FogCoorddv)                                                                               \
    X(GL_GROUP_14, FogCoordPointer)                                                                          \
    X(GL_GROUP_14, MultiDrawArrays)                                                                          \
    X(GL_GROUP_14, MultiDrawElements)                                                                        \
    X(GL_GROUP_14, PointParameterf)                                                                          \
    X(GL_GROUP_14, PointParameterfv)                                                                         \
    X(GL_GROUP_14, SecondaryColor3b)                                                                         \
    X(GL_GROUP_14, SecondaryColor3bv)                                                                        \
    X(GL_GROUP_14, SecondaryColor3d)                                                                         \
    X(GL_GROUP_14, SecondaryColor3dv)                                                                        \
    X(GL_GROUP_14, SecondaryColor3f)                                                                         \
    X(GL_GROUP_14, SecondaryColor3fv)                                                                        \
    X(GL_GROUP_14, SecondaryColor3i)                                                                         \
    X(GL_GROUP_14, SecondaryColor3iv)                                                                        \
    X(GL_GROUP_14, SecondaryColor3s)                                                                         \
    X(GL_GROUP_14, SecondaryColor3sv)                                                                        \
    X(GL_GROUP_14, SecondaryColor3ub)                                                                        \
    X(GL_GROUP_14, SecondaryColor3ubv)                                                                       \
    X(GL_GROUP_14, SecondaryColor3ui)                                                                        \
    X(GL_GROUP_14, SecondaryColor3uiv)                                                                       \
    X(GL_GROUP_14, SecondaryColor3us)                                                                        \
    X(GL_GROUP_14, SecondaryColor3usv)                                                                       \
    X(GL_GROUP_14, SecondaryColorPointer)                                                                    \
    X(GL_GROUP_14, WindowPos2d)                                                                              \
    X(GL_GROUP_14, WindowPos2dv)                                                                             \
    X(GL_GROUP_14, WindowPos2f)                                                                              \
    X(GL_GROUP_14, WindowPos2fv)                                                                             \
    X(GL_GROUP_14, WindowPos2i)                                                                              \
    X(GL_GROUP_14, WindowPos2iv)                                                                             \
    X(GL_GROUP_14, WindowPos2s)                                                                              \
    X(GL_GROUP_14, WindowPos2sv)                                                                             \
    X(GL_GROUP_14, WindowPos3d)                                                                              \
    X(GL_GROUP_14, WindowPos3dv)                                                                             \
    X(GL_GROUP_14, WindowPos3f)                                                                              \
    X(GL_GROUP_14, WindowPos3fv)                                                                             \
    X(GL_GROUP_14, WindowPos3i)                                                                              \
    X(GL_GROUP_14, WindowPos3iv)                                                                             \
    X(GL_GROUP_14, WindowPos3s)                                                                              \
    X(GL_GROUP_14, WindowPos3sv)                                                                             \
    X(GL_GROUP_15, GenQueries)                                                                               \
    X(GL_GROUP_15, DeleteQueries)                                                                            \
    X(GL_GROUP_15, IsQuery)                                                                                  \
    X(GL_GROUP_15, BeginQuery)                                                                               \
    X(GL_GROUP_15, EndQuery)                                                                                 \
    X(GL_GROUP_15, GetQueryiv)                                                                               \
    X(GL_GROUP_15, GetQueryObjectiv)                                                                         \
    X(GL_GROUP_15, GetQueryObjectuiv)                                                                        \
    X(GL_GROUP_15, BindBuffer)                                                                               \
    X(GL_GROUP_15, DeleteBuffers)                                                                            \
    X(GL_GROUP_15, GenBuffers)                                                                               \
    X(GL_GROUP_15, IsBuffer)                                                                                 \
    X(GL_GROUP_15, BufferData)                                                                               \
    X(GL_GROUP_15, BufferSubData)                                                                            \
    X(GL_GROUP_15, GetBufferSubData)                                                                         \
    X(GL_GROUP_15, MapBuffer)                                                                                \
    X(GL_GROUP_15, UnmapBuffer)                                                                              \
    X(GL_GROUP_15, GetBufferParameteriv)                                                                     \
    X(GL_GROUP_15, GetBufferPointerv)                                                                        \
    X(GL_GROUP_20, BlendEquationSeparate)                                                                    \
    X(GL_GROUP_20, DrawBuffers)                                                                              \
    X(GL_GROUP_20, StencilOpSeparate)                                                                        \
    X(GL_GROUP_20, StencilFuncSeparate)                                                                      \
    X(GL_GROUP_20, StencilMaskSeparate)                                                                      \
    X(GL_GROUP_20, AttachShader)                                                                             \
    X(GL_GROUP_20, BindAttribLocation)                                                                       \
    X(GL_GROUP_20, CompileShader)                                                                            \
    X(GL_GROUP_20, CreateProgram)                                                                            \
    X(GL_GROUP_20, CreateShader)                                                                             \
    X(GL_GROUP_20, DeleteProgram)                                                                            \
    X(GL_GROUP_20, DeleteShader)                                                                             \
    X(GL_GROUP_20, DetachShader)                                                                             \
    X(GL_GROUP_20, DisableVertexAttribArray)                                                                 \
    X(GL_GROUP_20, EnableVertexAttribArray)                                                                  \
    X(GL_GROUP_20, GetActiveAttrib)                                                                          \
    X(GL_GROUP_20, GetActiveUniform)                                                                         \
    X(GL_GROUP_20, GetAttachedShaders)                                                                       \
    X(GL_GROUP_20, GetAttribLocation)                                                                        \
    X(GL_GROUP_20, GetProgramiv)                                                                             \
    X(GL_GROUP_20, GetProgramInfoLog)                                                                        \
    X(GL_GROUP_20, GetShaderiv)                                                                              \
    X(GL_GROUP_20, GetShaderInfoLog)                                                                         \
    X(GL_GROUP_20, GetShaderSource)                                                                          \
    X(GL_GROUP_20, GetUniformLocation)                                                                       \
    X(GL_GROUP_20, GetUniformfv)                                                                             \
    X(GL_GROUP_20, GetUniformiv)                                                                             \
    X(GL_GROUP_20, GetVertexAttribdv)                                                                        \
    X(GL_GROUP_20, GetVertexAttribfv)                                                                        \
    X(GL_GROUP_20, GetVertexAttribiv)                                                                        \
    X(GL_GROUP_20, GetVertexAttribPointerv)                                                                  \
    X(GL_GROUP_20, IsProgram)                                                                                \
    X(GL_GROUP_20, IsShader)                                                                                 \
    X(GL_GROUP_20, LinkProgram)                                                                              \
    X(GL_GROUP_20, ShaderSource)                                                                             \
    X(GL_GROUP_20, UseProgram)                                                                               \
    X(GL_GROUP_20, Uniform1f)                                                                                \
    X(GL_GROUP_20, Uniform2f)                                                                                \
    X(GL_GROUP_20, Uniform3f)                                                                                \
    X(GL_GROUP_20, Uniform4f)                                                                                \
    X(GL_GROUP_20, Uniform1i)                                                                                \
    X(GL_GROUP_20, Uniform2i)                                                                                \
    X(GL_GROUP_20, Uniform3i)                                                                                \
    X(GL_GROUP_20, Uniform4i)                                                                                \
    X(GL_GROUP_20, Uniform1fv)                                                                               \
    X(GL_GROUP_20, Uniform2fv)                                                                               \
    X(GL_GROUP_20, Uniform3fv)                                                                               \
    X(GL_GROUP_20, Uniform4fv)                                                                               \
    X(GL_GROUP_20, Uniform1iv)                                                                               \
    X(GL_GROUP_20, Uniform2iv)                                                                               \
    X(GL_GROUP_20, Uniform3iv)                                                                               \
    X(GL_GROUP_20, Uniform4iv)                                                                               \
    X(GL_GROUP_20, UniformMatrix2fv)                                                                         \
    X(GL_GROUP_20, UniformMatrix3fv)                                                                         \
    X(GL_GROUP_20, UniformMatrix4fv)                                                                         \
    X(GL_GROUP_20, ValidateProgram)                                                                          \
    X(GL_GROUP_20, VertexAttrib1d)                                                                           \
    X(GL_GROUP_20, VertexAttrib1dv)                                                                          \
    X(GL_GROUP_20, VertexAttrib1f)                                                                           \
    X(GL_GROUP_20, VertexAttrib1fv)                                                                          \
    X(GL_GROUP_20, VertexAttrib1s)                                                                           \
    X(GL_GROUP_20, VertexAttrib1sv)                                                                          \
    X(GL_GROUP_20, VertexAttrib2d)                                                                           \
    X(GL_GROUP_20, VertexAttrib2dv)                                                                          \
    X(GL_GROUP_20, VertexAttrib2f)                                                                           \
    X(GL_GROUP_20, VertexAttrib2fv)                                                                          \
    X(GL_GROUP_20, VertexAttrib2s)                                                                           \
    X(GL_GROUP_20, VertexAttrib2sv)                                                                          \
    X(GL_GROUP_20, VertexAttrib3d)                                                                           \
    X(GL_GROUP_20, VertexAttrib3dv)                                                                          \
    X(GL_GROUP_20, VertexAttrib3f)                                                                           \
    X(GL_GROUP_20, VertexAttrib3fv)                                                                          \
    X(GL_GROUP_20, VertexAttrib3s)                                                                           \
    X(GL_GROUP_20, VertexAttrib3sv)                                                                          \
    X(GL_GROUP_20, VertexAttrib4Nbv)                                                                         \
    X(GL_GROUP_20, VertexAttrib4Niv)                                                                         \
    X(GL_GROUP_20, VertexAttrib4Nsv)                                                                         \
    X(GL_GROUP_20, VertexAttrib4Nub)                                                                         \
    X(GL_GROUP_20, VertexAttrib4Nubv)                                                                        \
    X(GL_GROUP_20, VertexAttrib4Nuiv)                                                                        \
    X(GL_GROUP_20, VertexAttrib4Nusv)                                                                        \
    X(GL_GROUP_20, VertexAttrib4bv)                                                                          \
    X(GL_GROUP_20, VertexAttrib4d)                                                                           \
    X(GL_GROUP_20, VertexAttrib4dv)                                                                          \
    X(GL_GROUP_20, VertexAttrib4f)                                                                           \
    X(GL_GROUP_20, VertexAttrib4fv)                                                                          \
    X(GL_GROUP_20, VertexAttrib4iv)                                                                          \
    X(GL_GROUP_20, VertexAttrib4s)                                                                           \
    X(GL_GROUP_20, VertexAttrib4sv)                                                                          \
    X(GL_GROUP_20, VertexAttrib4ubv)                                                                         \
    X(GL_GROUP_20, VertexAttrib4uiv)                                                                         \
    X(GL_GROUP_20, VertexAttrib4usv)                                                                         \
    X(GL_GROUP_20, VertexAttribPointer)                                                                      \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, IsRenderbufferEXT)                                                        \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, BindRenderbufferEXT)                                                      \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, DeleteRenderbuffersEXT)                                                   \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, GenRenderbuffersEXT)                                                      \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, RenderbufferStorageEXT)                                                   \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, GetRenderbufferParameterivEXT)                                            \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, IsFramebufferEXT)                                                         \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, BindFramebufferEXT)                                                       \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, DeleteFramebuffersEXT)                                                    \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, GenFramebuffersEXT)                                                       \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, CheckFramebufferStatusEXT)                                                \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, FramebufferTexture1DEXT)                                                  \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, FramebufferTexture2DEXT)                                                  \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, FramebufferTexture3DEXT)                                                  \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, FramebufferRenderbufferEXT)                                               \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, GetFramebufferAttachmentParameterivEXT)                                   \
    X(GL_GROUP_FRAMEBUFFER_OBJECT, GenerateMipmapEXT)                                                        \
    X(GL_GROUP_MULTISAMPLE_BLIT, BlitFramebufferEXT)                                                         \
    X(GL_GROUP_MULTISAMPLE_BLIT, RenderbufferStorageMultisampleEXT)
