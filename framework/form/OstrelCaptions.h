// The status texts of a viewer's caption and its colour helper, as pure
// functions of the values they show. Internal to the framework (not
// installed); the suites test them directly.
#pragma once

#include <string>

#include "Classes.h"

std::string AmbientCaption(float intensity);
std::string CameraCaption(float r, float phi, float theta, float x, float y);
std::string SpeedCaption(float speedPhi, float speedTheta);
// A TColor channel (0 red, 1 green, 2 blue) as a float in [0, 1].
float ColorChannel(TColor color, int channel);
