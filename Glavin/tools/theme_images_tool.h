#pragma once
// The theme images of the style and the widgets, drawn under a root folder.
#include <string>
#include <vector>

// Writes every image under root + "/phone/resource/theme/default/image/";
// false when one could not be written.
bool WriteThemeImages(const std::string& root);
// The logical image path of each style key (key 1 first).
std::vector<std::string> PxCachePaths();
