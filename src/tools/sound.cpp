#include "tools/sound.h"

#include <mutex>

#include "seam/platform.h"

namespace {

// The beep sound is loaded once per installed platform, on first use by
// whichever thread comes first. (A process has one platform; tests install
// fresh ones, and a sound belongs to the platform that loaded it. A fresh
// platform may sit at the address of the one before it, so the owner is
// told by its installation number, not by its address.)
std::mutex soundMutex;
uint64_t soundOwner = 0;
PlatformSound beepSound;

}  // namespace

void sysbeep()
{
    if (!platforminstalled()) return;
    Platform& p = platform();
    PlatformSound sound;
    {
        std::lock_guard<std::mutex> lock(soundMutex);
        uint64_t owner = platformgeneration();
        if (soundOwner != owner) {
            soundOwner = owner;
            beepSound = p.loadSound("sysbeep.aif");
        }
        sound = beepSound;
    }
    if (!sound) {
        p.beep();
        return;
    }
    if (p.soundIsPlaying(sound)) return;
    p.playSound(sound);
}
