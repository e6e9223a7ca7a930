/*
 * Turns the bytes of a WAV file into interleaved floats and writes floats back as a 44-byte header
 * followed by 16-bit samples. DecodeWav walks the chunk list until it has both a format and a data
 * body, ParseFormat checks the format, and DecodeSample then converts one sample at a time by
 * those checked values. DecodeWav compares each chunk's claimed size with the bytes left before it
 * uses the body, so the reading helpers take bare pointers and check no bounds themselves.
 */
#include "platform/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxSampleRate = 384000;

// WAV numbers are little-endian: the bytes 44 AC (hex) give 0xAC44, which is 44100.
uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t ReadU32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would not fit
    // a signed int once shifted by 24.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
std::string FourCC(const uint8_t* p) {
    std::string s(reinterpret_cast<const char*>(p), 4);
    // Unprintable bytes become '?' so that the id can go into an error text. The ids DecodeWav
    // looks for are printable and pass unchanged.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    return s;
}

struct Format {
    uint16_t tag = 0; // PCM or float after resolving the extensible form
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// The caller must guarantee `size` readable bytes at p. On failure f may be half filled, so it
// counts only when the result is true.
bool ParseFormat(const uint8_t* p, uint32_t size, Format& f, std::string& error) {
    if (size < 16) {
        error = "fmt chunk is " + std::to_string(size) + " bytes, needs at least 16";
        return false;
    }
    f.tag = ReadU16(p);
    f.channels = ReadU16(p + 2);
    // The rate stays unsigned until its range is checked; a huge value would turn negative as an
    // int.
    const uint32_t rate = ReadU32(p + 4);
    f.blockAlign = ReadU16(p + 12);
    f.bits = ReadU16(p + 14);
    if (f.tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID at offset 24.
        if (size < 40) {
            error = "extensible fmt chunk is " + std::to_string(size) + " bytes, needs 40";
            return false;
        }
        f.tag = ReadU16(p + 24);
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
        error = "sample format " + std::to_string(f.tag) + " is not PCM or float";
        return false;
    }
    if (f.channels < 1 || f.channels > 2) {
        error = std::to_string(f.channels) + " channels; only mono and stereo clips play";
        return false;
    }
    if (rate == 0 || rate > kMaxSampleRate) {
        error = "sample rate " + std::to_string(rate) + " Hz is out of range";
        return false;
    }
    f.sampleRate = static_cast<int>(rate);
    const bool bitsOk =
        f.tag == kFormatFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk) {
        error = std::to_string(f.bits) + "-bit " + (f.tag == kFormatFloat ? "float" : "PCM") +
                " samples are not supported";
        return false;
    }
    // For 16-bit stereo this wants 2 * 16 / 8 = 4. Passing it also proves that blockAlign is not
    // zero, which the frame count divides by, and that frames have no padding between samples.
    if (f.blockAlign != f.channels * f.bits / 8) {
        error = "block align " + std::to_string(f.blockAlign) + " does not match " +
                std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
        return false;
    }
    return true;
}

float DecodeSample(const uint8_t* p, const Format& f) {
    switch (f.bits) {
    case 8:
        // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
        return static_cast<float>(static_cast<int16_t>(ReadU16(p))) / 32768.0f;
    case 24: {
        // The bytes FF FF FF make 0xFFFFFF; the sign bit is set, so 0x1000000 is taken off and v
        // becomes -1.
        int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        if (v & 0x800000) v -= 0x1000000; // sign of the top byte
        return static_cast<float>(v) / 8388608.0f;
    }
    default: {
        const uint32_t u = ReadU32(p);
        if (f.tag == kFormatFloat) {
            float v;
            std::memcpy(&v, &u, sizeof v);
            // A NaN or an infinity would poison every voice it is mixed with.
            return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        }
        // The division is done in double because a float cannot hold all 32 bits; rounding happens
        // once, at the end.
        return static_cast<float>(static_cast<double>(static_cast<int32_t>(u)) / 2147483648.0);
    }
    }
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

bool DecodeWav(std::span<const uint8_t> bytes, WavData& out, std::string& error) {
    // The result is emptied first and filled only after all the checks, so a refused file leaves
    // no old samples behind.
    out = WavData{};
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    Format fmt;
    bool haveFormat = false;
    const uint8_t* data = nullptr; // the data chunk's body; it may come before fmt
    uint32_t dataSize = 0;
    size_t pos = 12;
    // The walk ends as soon as both chunks are found, so later chunks are not looked at. Fewer
    // than 8 bytes at the end cannot hold a chunk header and are ignored.
    while (pos + 8 <= n && !(haveFormat && data)) {
        const std::string id = FourCC(b + pos);
        const uint32_t size = ReadU32(b + pos + 4);
        const size_t body = pos + 8;
        // The loop condition keeps body at or below n, so the subtraction cannot wrap, whereas
        // adding size to body could where size_t has 32 bits.
        if (size > n - body) {
            error = "chunk '" + id + "' claims " + std::to_string(size) + " bytes but only " +
                    std::to_string(n - body) + " remain";
            return false;
        }
        if (id == "fmt ") {
            if (!ParseFormat(b + body, size, fmt, error)) return false;
            haveFormat = true;
        } else if (id == "data" && !data) {
            // Only the first data chunk counts; later ones are stepped over.
            data = b + body;
            dataSize = size;
        }
        // A body of 5 bytes at offset 20 puts the next header at 26, not 25.
        pos = body + size + (size & 1u); // chunks are padded to an even size
    }
    if (!haveFormat) {
        error = "no fmt chunk";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    // A partial frame at the end is dropped.
    const size_t frames = dataSize / static_cast<size_t>(fmt.blockAlign);
    // Three bytes of 16-bit stereo, with a block of 4, come to 0 frames and are refused here.
    if (frames == 0) {
        error = "data chunk holds no samples";
        return false;
    }
    const int bytesPerSample = fmt.bits / 8;
    out.channels = fmt.channels;
    out.sampleRate = fmt.sampleRate;
    out.bitsPerSample = fmt.bits;
    out.samples.resize(frames * static_cast<size_t>(fmt.channels));
    const uint8_t* p = data;
    // The samples take frames * blockAlign bytes in total, which is at most dataSize, so p stays
    // inside the data chunk.
    for (float& s : out.samples) {
        s = DecodeSample(p, fmt);
        p += bytesPerSample;
    }
    return true;
}

std::vector<uint8_t> EncodeWavPcm16(std::span<const float> samples, int channels, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. 100 samples make
    // 200 data bytes and a size of 236.
    PutU32(out, 36 + dataBytes); // 16-bit data is always an even number of bytes
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, kFormatPcm);
    PutU16(out, static_cast<uint32_t>(channels));
    PutU32(out, static_cast<uint32_t>(sampleRate));
    // This is the number of bytes per second: 44100 Hz in stereo gives 44100 * 4 = 176400.
    PutU32(out, static_cast<uint32_t>(sampleRate) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (float s : samples) {
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps +1 within int16_t; -1 becomes -32767 and 0.5 becomes 16384.
        // DecodeSample divides by 32768, so a full-scale sample comes back slightly below 1.
        const auto v = static_cast<int16_t>(std::lround(c * 32767.0f));
        PutU16(out, static_cast<uint16_t>(v));
    }
    return out;
}

} // namespace engine
