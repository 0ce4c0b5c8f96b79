// Effects drawn as single textured quads: the racers' beam quads (light cones stretched from a root toward
// a target, turned about their length to face the camera) and glow quads (camera-facing light spots that
// grow with distance), the one-sprite shape of the ball objects, a few spare effect builders and
// placements, and the table of ten alpha steps.
//
// Every builder makes an engine instance and its own shape in the game world (the quads: in the world
// given); the placements rewrite the
// shape's corners in place each frame. freeEffectInstance undoes a builder.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"

struct qv_Instance;
struct qv_World;

// (i + 1) x 255 / 10 for i = 0..9: 25, 51, 76, ..., 255.
inline constexpr int kAlphaSteps = 10;
extern int16_t gAlphaSteps[kAlphaSteps];
void InitAlphaSteps();

// A beam quad, corners (-1, 0, 0), (1, 0, 0), (1, 1, 0), (-1, 1, 0), and a facing quad, corners
// (-1, 0, -1), (1, 0, -1), (1, 0, 1), (-1, 0, 1), in the composite of material 14 and `texture` (the
// plain material while that texture is not loaded); hidden, at (0, 0, 1000), attached to `world` (null:
// the game world). Fatal "Could not new segment shape." when the shape cannot be made.
void CreateBeamQuadShape(qv_Instance** out, int32_t texture, qv_World* world = nullptr);
void CreateFacingQuadShape(qv_Instance** out, int32_t texture, qv_World* world = nullptr);

// The beam from the pose toward the target pose, both first moved by the offset along their own axes:
// a strip from the root, `baseWidth` wide there (widening with the camera's distance up to 50 at 6000
// units), twice that at the target, turned about its length toward the camera. The intensity does not
// reach the drawn quad.
void PlaceRacerBeamQuad(qv_Instance* quad, const qv_Pos& pose, const qv_Pos& target, int32_t dx, int32_t dy,
                        int32_t dz, float intensity, float baseWidth);
// A glow quad at the pose moved by the offset; unless `keepOrientation`, first turned to the camera and
// moved `shift` toward it. It takes the camera's angles; its half size is `size` up to 5000 units from
// the camera, growing to 1000 at 100000 and beyond.
void PlaceRacerGlowQuad(qv_Instance* quad, const qv_Pos& pose, int32_t dx, int32_t dy, int32_t dz, float intensity,
                        int32_t keepOrientation, float size, float shift);
void placeGlowQuad(qv_Instance* quad, const qv_Pos& pose, float intensity, float size, float shift);
// The variant at a bare point, without the shift toward the camera.
void placeGlowQuadAt(qv_Instance* quad, float x, float y, float z, float intensity, float size);
// The half size a glow quad of `size` takes at `distance` from the camera.
float glowHalfSize(float size, float distance);
// The width a beam of `baseWidth` takes at its root seen from `distance`.
float beamRootWidth(float baseWidth, float distance);

// Hides a quad (its shown bit cleared); nothing for null.
void hideEffectQuad(qv_Instance* quad);
// Detaches the instance from the world it was attached to (null: the game world), releases it and its
// shape and frees both; *instance becomes null.
void freeEffectInstance(qv_Instance** instance, qv_World* world = nullptr);

// The one-sprite shape (room for 1000 corners, the first at the origin; a 512 x 512 sprite in the
// composite of material 14 and texture 1), hidden, attached. Failures are client-code errors; *out stays
// null then. The second builder keeps the sprite in a 32000-byte primitive buffer.
void CreateSpriteShape(qv_Instance** out);
void CreateSpriteShapeInBuffer(qv_Instance** out);

// A strip of `segments` textured quads, 2 x halfWidth wide, its corners 100 units apart along y; and a
// fixed shape of four textured quads. Fatal "Could not new segment shape." on failure.
void CreateStripShape(qv_Instance** out, int32_t segments, float halfWidth, int32_t texture);
void CreateFourQuadShape(qv_Instance** out, int32_t texture);

// Beam-like placements of such effects from a pose toward a target: a strip laid from the pose to the
// target (each segment one step of the way, flickering in width), a single quad stretched between them,
// and a quad standing at the target facing back along the beam.
void placeStripBetween(qv_Instance* strip, const qv_Pos& pose, const qv_Pos& target, float width);
void placeStretchedQuad(qv_Instance* quad, const qv_Pos& pose, const qv_Pos& target, float width);
void placeQuadAtTarget(qv_Instance* quad, const qv_Pos& pose, const qv_Pos& target, float size);

// Transparency of an effect quad from `value` (0 clear .. 1 opaque: 255 - 65535 x value truncated, as
// the primitives' colour word), with its size and texture: common sprite 2, or `spriteIndex`.
// "qv_SetMaterialTexture error" as a client-code error when the texture cannot be set.
void setEffectTransparency(qv_Instance* quad, float value, float size);
void setEffectTransparencyAndSprite(qv_Instance* quad, float value, float size, int32_t spriteIndex);

// Ten white materials "Material" with the ten alpha steps (client-code errors "Unable to get new
// material", "Unable to define material"), and their composites with a texture. Material ids, -1 where
// none was made.
extern int32_t gWhiteMaterials[kAlphaSteps];
void defineWhiteMaterials();
void makeWhiteComposites(int16_t texture, int32_t out[kAlphaSteps]);
