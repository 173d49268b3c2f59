#pragma once
// Bounds on the values that cross the link: every number of a live snapshot finite and
// in range before it is sent, and the bounds a receiver puts on a whole message
// (rectangles back on the grid, permission rows cut to size). None of them fails.
#include "model/DeckFaces.h"
#include "model/LiveState.h"
#include "model/Message.h"

namespace kestrune {

// w to 1…8 then x to 0…8-w, h to 1…6 then y to 0…6-h; an `every` that is no water
// interval and a `length` outside 1…180 become absent. Type sizes are not applied.
ModuleFace clampModuleFace(ModuleFace face);

// Required temperatures finite and within ±1e12, percents 0…100, uv 0…20, at most 60
// minutes, attribution addresses only on the weather provider's https host.
WeatherInfo sanitizeWeather(WeatherInfo weather);

// Every number of the snapshot finite and in range; fractions 0…1; badges only of the
// known apps with counts 1…1,000,000. Texts are never cut; lists keep their length.
LiveState sanitizeLive(LiveState state);

// Page faces clamped, the live snapshot bounded, clip times bounded, at most 10
// permission rows with id and title cut to 20 and 60 characters. Favorites untouched.
Message sanitizeMessage(Message message);

}  // namespace kestrune
