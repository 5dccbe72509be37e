// Sounds of the desktop platform: the file is read once with libsndfile
// into 16-bit samples and played through ALSA on a thread of its own, so a
// beep never blocks the caller. Without an audio device (a server, a
// virtual display) the desktop's own beep is sounded instead.

#include <QApplication>
#include <QFileInfo>
#include <thread>

#include "desktop/qt/qt_platform.h"
#include "tools/resources.h"

#ifdef KP_HAVE_AUDIO
#include <alsa/asoundlib.h>
#include <sndfile.h>
#endif

struct QtPlatform::Sound {
    std::vector<int16_t> Samples;  // interleaved
    int Channels = 0;
    int Rate = 0;
    std::atomic<bool> Playing{false};
};

namespace {

// A shipped sound is a short effect; anything longer than a minute of
// stereo at 48 kHz is not one and is refused rather than read into memory.
constexpr int64_t kMaxSamples = 60LL * 48000 * 2;

#ifdef KP_HAVE_AUDIO
// ALSA reports a missing device on standard error from inside the library;
// the fallback to the desktop beep is the answer to that, so it stays quiet.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

PlatformSound QtPlatform::loadSound(const std::string& name)
{
    if (!resourcenameissafe(name)) return {};
    const std::string path = resourcesPath() + name;
    if (!QFileInfo(QString::fromStdString(path)).isFile()) return {};
    auto sound = std::make_shared<Sound>();
#ifdef KP_HAVE_AUDIO
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    const bool sane = info.channels >= 1 && info.channels <= 8 && info.samplerate >= 1000 &&
                      info.samplerate <= 384000 && info.frames >= 0 && info.frames <= kMaxSamples / info.channels;
    if (sane) {
        sound->Channels = info.channels;
        sound->Rate = info.samplerate;
        sound->Samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        const sf_count_t got = sf_readf_short(file, sound->Samples.data(), info.frames);
        sound->Samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(info.channels));
    }
    sf_close(file);
    if (!sane) return {};
#endif
    std::lock_guard<std::mutex> lock(soundsMutex_);
    const uint64_t id = nextSound_++;
    sounds_[id] = sound;
    return PlatformSound{id};
}

bool QtPlatform::soundIsPlaying(PlatformSound sound)
{
    std::lock_guard<std::mutex> lock(soundsMutex_);
    auto it = sounds_.find(sound.Id);
    return it != sounds_.end() && it->second->Playing.load(std::memory_order_acquire);
}

void QtPlatform::playSound(PlatformSound sound)
{
    std::shared_ptr<Sound> s;
    {
        std::lock_guard<std::mutex> lock(soundsMutex_);
        auto it = sounds_.find(sound.Id);
        if (it == sounds_.end()) return;
        s = it->second;
    }
    bool expected = false;
    if (!s->Playing.compare_exchange_strong(expected, true)) return;  // already playing
    std::thread([this, s] {
        bool played = false;
#ifdef KP_HAVE_AUDIO
        snd_lib_error_set_handler(silentAlsaError);
        snd_pcm_t* pcm = nullptr;
        if (!s->Samples.empty() && snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) == 0) {
            if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                   static_cast<unsigned>(s->Channels), static_cast<unsigned>(s->Rate), 1,
                                   100000) == 0) {
                const snd_pcm_uframes_t total = s->Samples.size() / static_cast<size_t>(s->Channels);
                snd_pcm_uframes_t done = 0;
                int failures = 0;
                while (done < total && failures < 5) {
                    const snd_pcm_sframes_t n =
                        snd_pcm_writei(pcm, s->Samples.data() + done * static_cast<size_t>(s->Channels), total - done);
                    if (n < 0) {
                        ++failures;
                        if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) break;
                        continue;
                    }
                    done += static_cast<snd_pcm_uframes_t>(n);
                }
                snd_pcm_drain(pcm);
                played = done == total;
            }
            snd_pcm_close(pcm);
        }
#endif
        if (!played) beep();
        s->Playing.store(false, std::memory_order_release);
    }).detach();
}
