// WAV files: the decoder behind audio clips and the 16-bit writer the sound generator uses.
//
// Read: RIFF/WAVE with PCM integers of 8, 16, 24 or 32 bits, or 32-bit floats (plain or
// WAVE_FORMAT_EXTENSIBLE), mono or stereo, any sample rate up to 384 kHz. Unknown chunks are
// skipped (chunks are padded to an even size); fmt may follow data. A file that breaks any of these rules is
// refused with a text that says what is wrong; nothing is read past the end of the bytes given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct WavData {
    int channels = 0;           // 1 or 2
    int sampleRate = 0;         // frames per second
    int bitsPerSample = 0;      // as stored in the file
    std::vector<float> samples; // interleaved, -1..1, channels * frames values
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Decodes a whole WAV file held in memory. False with `error` set when the bytes are not a WAV
// file this engine plays.
bool DecodeWav(std::span<const uint8_t> bytes, WavData& out, std::string& error);

// A 16-bit PCM WAV file of the given interleaved samples (clamped to -1..1, rounded to nearest).
std::vector<uint8_t> EncodeWavPcm16(std::span<const float> samples, int channels, int sampleRate);

} // namespace engine
