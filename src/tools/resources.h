#pragma once
// Where the application's own resources (fonts, sound, interface file) lie.

#include <string>

// The resources folder, without a trailing "/". See resources.cpp for the
// order in which the candidates are tried.
std::string resourcefolder();

// True when name is a plain file name that stays inside the resources
// folder: not empty, no "/", not "." or "..", no NUL byte.
bool resourcenameissafe(const std::string& name);
