#pragma once
// The effect command's targets: a range of pictures, one character, the
// map zoom and the mask screen. Each writes the effect's parameters into
// the fields of its target; the effects run frame by frame where those
// fields live.

#include <cstdint>

#include "pictures/resolved_arguments.h"

struct EventInterpreter;

enum class EffectTarget : int32_t { pictures = 0, character = 1, mapZoom = 2, maskScreen = 3 };

// Effect types 0-8, 50 and 51 on the character element 3 names; any other
// type, or an element naming nobody, changes nothing.
void applyCharacterEffect(const EventInterpreter& interpreter, int32_t type, ResolvedArguments& values);

// Mask types 0-10; any other type changes nothing.
void applyMaskEffect(const EventInterpreter& interpreter, int32_t type, ResolvedArguments& values);

// Where a tween from `start` to `target` has come with `timer` of
// `duration` frames left: target - (target - start) x timer / duration,
// the product in 64 bits, the division truncating toward zero, a duration
// below 1 counting as 1.
int32_t valueReachedSoFar(int32_t target, int32_t start, int32_t timer, int32_t duration);
