#pragma once
// The platform's file dialogs. The panels run on the main thread only;
// getopenpath and getsavepath may be called from any thread and hand the
// panel over, waiting for the answer. Paths come back plain (no URL scheme,
// no percent escapes, composed Unicode).

#include <string>
#include <vector>

// Label of the confirming button of an open panel for files ("Öffnen") and
// for one that may choose folders ("Wählen").
inline constexpr const char* openpanelprompt =
    "\xC3\x96"
    "ffnen";                                                       // "Öffnen"
inline constexpr const char* choosepanelprompt = "W\xC3\xA4hlen";  // "Wählen"

// Main thread only. fileTypes: comma-separated extensions, empty for every
// file. Empty list when cancelled.
std::vector<std::string> openpanel(const std::string& title, const std::string& message, const std::string& fileTypes,
                                   bool allowsMultiple, bool canChooseFiles, bool canChooseFolders);
// Any thread: the first chosen path or the empty text.
std::string getopenpath(const std::string& title, const std::string& message, const std::string& fileTypes,
                        bool canChooseFiles, bool canChooseFolders);
// Main thread only: the chosen path or the empty text.
std::string savepanel(const std::string& fileName, const std::string& title, const std::string& message,
                      const std::string& fileTypes);
// Any thread.
std::string getsavepath(const std::string& fileName, const std::string& title, const std::string& message,
                        const std::string& fileTypes);

// A panel's item as a plain path: a "file://" URL loses its scheme and its
// percent escapes and is composed canonically; a plain path stays as it is.
std::string urltopath(const std::string& item);
