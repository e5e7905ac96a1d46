/*
 * Writes a fixed 44-byte WAV header and then the clip's samples, each number low byte first, and
 * exports the sound bank by running that writer once per clip.
 */
#include "content/sounds/wav_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "content/sounds/sound_bank.h"

namespace ot::content {

namespace {

// Shifting picks the bytes out lowest first whatever the host's own byte order: 44100 (0xAC44)
// goes out as 44 AC 00 00.
void put32(std::ofstream& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.write(b, 4);
}

void put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

}  // namespace

bool writeWav(const AudioClip& clip, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    const std::vector<int16_t> samples = clip.pcm();
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const uint32_t rate = static_cast<uint32_t>(clip.sampleRate);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);  // format chunk size
    put16(out, 1);   // PCM
    put16(out, 1);   // mono
    put32(out, rate);
    put32(out, rate * 2);  // bytes per second
    put16(out, 2);         // bytes per frame
    put16(out, 16);        // bits per sample
    out.write("data", 4);
    put32(out, dataBytes);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    // Closing flushes the buffer, so a late write error is caught by the test below.
    out.close();
    if (!out) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

int exportSounds(const std::string& dir, std::string& error) {
    int written = 0;
    for (std::string_view name : SoundBank::names()) {
        const AudioClipPtr clip = SoundBank::instance().get(name);
        if (!clip) continue;
        // Files written before a failure stay on disk, and the caller tells failure by `error`,
        // not by the count.
        if (!writeWav(*clip, dir + "/" + std::string(name) + ".wav", error)) return written;
        ++written;
    }
    return written;
}

}  // namespace ot::content
