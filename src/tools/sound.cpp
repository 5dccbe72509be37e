#include "tools/sound.h"

#include <mutex>

#include "platform/platform.h"

namespace {

// The beep sound is loaded once per installed platform, on first use by
// whichever thread comes first. (A process has one platform; tests install
// fresh ones, and a sound belongs to the platform that loaded it.)
std::mutex soundMutex;
Platform* soundOwner = nullptr;
PlatformSound beepSound;

}  // namespace

void sysbeep()
{
    if (!platformInstalled()) return;
    Platform& p = platform();
    PlatformSound sound;
    {
        std::lock_guard<std::mutex> lock(soundMutex);
        if (soundOwner != &p) {
            soundOwner = &p;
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
