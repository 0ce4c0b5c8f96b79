// The 22 built-in emitter types: what each sets on an emitter at its creation.
#pragma once

#include <cstdint>

struct ParticleEmitter;

// Applies type `type`'s settings (0 to 21; other types change nothing) and answers whether the type
// follows the creation instance.
bool applyEmitterType(ParticleEmitter* e, int32_t type);
