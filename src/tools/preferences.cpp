/*
 * Passes reads and writes straight to the installed platform, caching nothing here.
 */
#include "tools/preferences.h"

#include "seam/platform.h"

std::string getpreference(const std::string& key)
{
    if (!platforminstalled()) return "";
    return platform().preference(key);
}

bool setpreference(const std::string& key, const std::string& value)
{
    // The value is dropped, not queued.
    if (!platforminstalled()) return false;
    return platform().setPreference(key, value);
}
