#include "tools/dialogs.h"

std::string openpanelprompt = "\xC3\x96" "ffnen";
std::string choosepanelprompt = "W\xC3\xA4hlen";
std::vector<std::string> openpanel(const std::string&, const std::string&, const std::string&, bool, bool, bool) { return {}; }
std::string getopenpath(const std::string&, const std::string&, const std::string&, bool, bool) { return {}; }
std::string savepanel(const std::string&, const std::string&, const std::string&, const std::string&) { return {}; }
std::string getsavepath(const std::string&, const std::string&, const std::string&, const std::string&) { return {}; }
std::string urltopath(const std::string& item) { return item; }
