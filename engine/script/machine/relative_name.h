#pragma once

// Script names are relative to the script that uses them: ".Hat" is a child of the running entity, "..Door"
// a sibling, "\.Cam" a child of the first component of the path, "|..Door" the tail of the base path with
// "Door" appended. Any other name is absolute.

#include <string>

std::string RelativeName(const char* relative, const char* base);
