#pragma once
// The user's lasting choices, kept by the installed platform: the desktop
// keeps them for the next launch, the headless platform (tests, batch mode,
// command line) for the run only.

#include <string>

// The value kept under the key; empty when it holds nothing or no platform
// is installed.
std::string getpreference(const std::string& key);

// Keeps the value under the key. False when no platform is installed or
// the platform could not keep it for the next launch.
bool setpreference(const std::string& key, const std::string& value);
