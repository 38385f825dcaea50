// Light and shadow terms shared by the core shaders that are lit, cast shadows or receive them. The light's depth map is on
// texture unit 12 with depth comparison on; each of up to four splits covers a range of view depth and has its own matrix
// from world space to the map. Those matrices place a point on the map only (their z row is zero); what the map holds is
// the distance along the light's axis as a share of the light's radius, which the casters write and the receivers
// work out alike: the w of a point under the light's projection is that distance.

uniform sampler2DShadow shadowMap;
uniform vec4 shadowSplitDists;
uniform mat4 shadowMats[4];
uniform float shadowMapSize;
uniform float shadowBias;

// The depth the shadow map holds for a point lightDepth along the light's axis (the w of its projected position).
float shadowMapDepth(float lightDepth, float lightRadius)
{
	return clamp(lightDepth / max(lightRadius, 0.0001), 0.0, 1.0);
}

// 1.0 where the light reaches the point, 0.0 where a caster hides it; four taps soften the edge. The bias is a share of
// the point's own depth, as the size of a map texel grows with the distance from the light.
float shadowTerm(vec4 worldPos, float viewDepth, float lightRadius)
{
	vec4 coords;
	if (viewDepth < shadowSplitDists.x)
		coords = shadowMats[0] * worldPos;
	else if (viewDepth < shadowSplitDists.y)
		coords = shadowMats[1] * worldPos;
	else if (viewDepth < shadowSplitDists.z)
		coords = shadowMats[2] * worldPos;
	else
		coords = shadowMats[3] * worldPos;
	coords.z = shadowMapDepth(coords.w, lightRadius) * (1.0 - shadowBias) * coords.w;
	float texel = coords.w / max(shadowMapSize, 1.0);
	float lit = shadow2DProj(shadowMap, coords + vec4(-0.5, -0.5, 0.0, 0.0) * texel).r;
	lit += shadow2DProj(shadowMap, coords + vec4(0.5, -0.5, 0.0, 0.0) * texel).r;
	lit += shadow2DProj(shadowMap, coords + vec4(-0.5, 0.5, 0.0, 0.0) * texel).r;
	lit += shadow2DProj(shadowMap, coords + vec4(0.5, 0.5, 0.0, 0.0) * texel).r;
	return lit * 0.25;
}

// Light of a spot or omni light at a world point with a unit normal: cone, distance falloff and Lambert term.
vec3 lightTerm(vec3 worldPos, vec3 normal, vec4 lightPos, vec3 lightDir, vec3 lightColor, float cosCutoff)
{
	vec3 toLight = lightPos.xyz - worldPos;
	float dist = length(toLight);
	vec3 l = toLight / max(dist, 0.0001);
	float atten = clamp(1.0 - dist / max(lightPos.w, 0.0001), 0.0, 1.0);
	float cone = dot(-l, lightDir);
	float spot = cosCutoff <= 0.0 ? 1.0 : clamp((cone - cosCutoff) / max(1.0 - cosCutoff, 0.0001) * 4.0, 0.0, 1.0);
	return lightColor * max(dot(normal, l), 0.0) * atten * spot;
}
