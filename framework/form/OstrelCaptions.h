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
// The about box (F1): its title and text. A program run by RunViewer
// (SetAboutProgram) is named in both; any other says "TOstrel" and the
// framework's name alone, as the demo's box always has.
void SetAboutProgram(const std::string& Name, const std::string& Version);
std::string AboutBoxTitle();
std::string AboutBoxText(const std::string& GlVersion, const std::string& GluVersion);
