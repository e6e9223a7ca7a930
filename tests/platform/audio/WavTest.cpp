// The WAV decoder: the sample formats the game's clips may come in, and clean refusals of broken
// files (no crash, no read past the bytes given, a text that says what is wrong).
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/Wav.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the byte order of the host, so 0xFFFE becomes FE FF. Bits
// above the lower 16 are dropped.
void U16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
// The low half goes first, which completes the little-endian order: 0x00010002 becomes 02 00 01
// 00.
void U32(Bytes& b, uint32_t v) {
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}
// Reads exactly four characters, so shorter identifiers must be padded by the caller, as in "fmt "
// with its space.
void Tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(t[i]));
}
// The size field counts the body without its pad byte. A body of 3 bytes thus declares 3 but takes
// 12 in the file: 8 of header, 3 of body and 1 of padding.
void Chunk(Bytes& b, const char* id, const Bytes& body, bool pad = true) {
    Tag(b, id);
    U32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && (body.size() & 1u)) b.push_back(0);
}
// Builds the 16-byte basic form. A negative blockAlign means that it is computed, so 2 channels of
// 24 bits give 6; any other value, including 0, is written as given, which lets a test state one
// that does not fit the format.
Bytes Fmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, int blockAlign = -1) {
    Bytes f;
    const uint32_t align = blockAlign >= 0 ? static_cast<uint32_t>(blockAlign) : channels * bits / 8;
    U16(f, tag);
    U16(f, channels);
    U32(f, rate);
    U32(f, rate * align);
    U16(f, align);
    U16(f, bits);
    return f;
}
// The extensible form, whose real format sits in the sub-format GUID.
Bytes FmtExtensible(uint32_t subFormat, uint32_t channels, uint32_t rate, uint32_t bits) {
    // The basic 16 bytes are followed by the extra-size field and the 22 bytes it counts (2 + 4 +
    // 16), 40 in all.
    Bytes f = Fmt(0xFFFE, channels, rate, bits);
    U16(f, 22);        // extra bytes
    U16(f, bits);      // valid bits
    U32(f, 0);         // channel mask
    U16(f, subFormat); // GUID: format code, then the fixed tail
    const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    f.insert(f.end(), tail, tail + 14);
    return f;
}
// The size field covers the "WAVE" tag and the chunks but not the 8 bytes before it, hence the 4.
// The chunks must already carry their own headers.
Bytes Riff(const Bytes& chunks) {
    Bytes b;
    Tag(b, "RIFF");
    U32(b, static_cast<uint32_t>(chunks.size() + 4));
    Tag(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}
Bytes Wav(const Bytes& fmt, const Bytes& data) {
    Bytes c;
    Chunk(c, "fmt ", fmt);
    Chunk(c, "data", data);
    return Riff(c);
}

// ASSERT macros need a function that returns void, so a failed decode is only recorded here and
// the caller goes on with the result. That is why callers check the number of samples before
// indexing.
engine::WavData MustDecode(const Bytes& b) {
    engine::WavData w;
    std::string error;
    EXPECT_TRUE(engine::DecodeWav(b, w, error)) << error;
    return w;
}

TEST(Wav, SixteenBitFileRoundTripsThroughTheWriter) {
    const std::vector<float> in = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
    const Bytes file = engine::EncodeWavPcm16(in, 1, 22050);
    // The header takes 44 bytes and each of the six samples two, 56 in total.
    EXPECT_EQ(file.size(), 44u + 2 * in.size());
    const engine::WavData w = MustDecode(file);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.sampleRate, 22050);
    EXPECT_EQ(w.bitsPerSample, 16);
    ASSERT_EQ(w.samples.size(), in.size());
    // The tolerance is one 16-bit step. It is needed because full scale is not symmetric: 1.0 is
    // stored as at most 32767, which reads back as 32767/32768.
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(w.samples[i], in[i], 1.0 / 32767) << i;
}

TEST(Wav, WriterClampsOutOfRangeAndNonFiniteSamples) {
    const std::vector<float> in = {2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
    const engine::WavData w = MustDecode(engine::EncodeWavPcm16(in, 1, 44100));
    ASSERT_EQ(w.samples.size(), 3u);
    EXPECT_NEAR(w.samples[0], 1.0f, 1e-4);
    EXPECT_NEAR(w.samples[1], -1.0f, 1e-4);
    // NaN compares false with both limits, so a clamp built on comparisons alone would let it
    // through; the writer has to turn it into silence.
    EXPECT_EQ(w.samples[2], 0.0f);
}

TEST(Wav, DecodesEverySupportedSampleFormat) {
    struct Case {
        const char* name;
        Bytes fmt;
        Bytes data;
        std::vector<float> expected;
    };
    Bytes f32;
    // The bit pattern of each float is copied into an integer so that U32 can write it in
    // little-endian order.
    for (float v : {0.5f, -0.25f, std::numeric_limits<float>::infinity()}) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(f32, u);
    }
    // Integer samples are divided by half their range. For 8 bits, 128 is the centre, so 192 gives
    // (192 - 128) / 128 = 0.5. For 16 bits, the bytes 00 80 are -32768 and give -1, while 00 40
    // are 16384 and give 0.5. The wider formats follow the same pattern with more low bytes.
    const std::vector<Case> cases = {
        {"8-bit unsigned", Fmt(1, 1, 8000, 8), {0, 128, 192}, {-1.0f, 0.0f, 0.5f}},
        {"16-bit", Fmt(1, 1, 8000, 16), {0x00, 0x80, 0x00, 0x40}, {-1.0f, 0.5f}},
        {"24-bit", Fmt(1, 1, 8000, 24), {0x00, 0x00, 0x80, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
        {"32-bit", Fmt(1, 1, 8000, 32), {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
        {"32-bit float (infinity reads as silence)", Fmt(3, 1, 8000, 32), f32, {0.5f, -0.25f, 0.0f}},
        {"extensible PCM", FmtExtensible(1, 1, 8000, 16), {0x00, 0x40}, {0.5f}},
        {"extensible float", FmtExtensible(3, 1, 8000, 32), Bytes(f32.begin(), f32.begin() + 4), {0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::WavData w = MustDecode(Wav(c.fmt, c.data));
        ASSERT_EQ(w.samples.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(w.samples[i], c.expected[i], 1e-6) << i;
    }
}

TEST(Wav, StereoKeepsInterleavedOrder) {
    // Left 0.5, right -0.5, then left 0.25, right 0.
    const engine::WavData w =
        MustDecode(Wav(Fmt(1, 2, 48000, 16), {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0, 0}));
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.sampleRate, 48000);
    // Eight bytes hold four samples, and a frame is one sample for each of the two channels.
    EXPECT_EQ(w.frames(), 2u);
    EXPECT_EQ(w.samples, (std::vector<float>{0.5f, -0.5f, 0.25f, 0.0f}));
}

// If the pad byte after the odd "LIST" body were not skipped, the next identifier would be read
// one byte early and the format chunk would be missed.
TEST(Wav, SkipsUnknownChunksWithTheirPaddingAndDropsAPartialLastFrame) {
    Bytes c;
    Chunk(c, "LIST", {'a', 'b', 'c'}); // odd size: one pad byte follows
    Chunk(c, "fmt ", Fmt(1, 1, 8000, 16));
    Chunk(c, "junk", {1, 2, 3, 4});
    Chunk(c, "data", {0x00, 0x40, 0x00, 0x20, 0x7F}); // two samples and a stray byte
    const engine::WavData w = MustDecode(Riff(c));
    EXPECT_EQ(w.samples, (std::vector<float>{0.5f, 0.25f}));
}

// Samples cannot be converted as the data chunk is met, because their format may still follow; the
// decoder has to find both chunks first.
TEST(Wav, AFormatChunkAfterTheDataStillDescribesIt) {
    Bytes c;
    Chunk(c, "data", {0x00, 0x40});
    Chunk(c, "fmt ", Fmt(1, 1, 8000, 16));
    EXPECT_EQ(MustDecode(Riff(c)).samples, (std::vector<float>{0.5f}));
}

TEST(Wav, MalformedFilesAreRefusedWithTheirFault) {
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    };
    Bytes notRiff = Wav(Fmt(1, 1, 8000, 16), {0, 0});
    // Index 3 is the last letter of "RIFF", and index 11 below is the last letter of "WAVE", so
    // each file differs from a valid one by a single byte.
    notRiff[3] = 'X';
    Bytes notWave = Wav(Fmt(1, 1, 8000, 16), {0, 0});
    notWave[11] = 'X';
    Bytes onlyFmt;
    Chunk(onlyFmt, "fmt ", Fmt(1, 1, 8000, 16));
    Bytes onlyData;
    Chunk(onlyData, "data", {0, 0});
    Bytes runsPast = Wav(Fmt(1, 1, 8000, 16), {0, 0, 0, 0});
    runsPast.resize(runsPast.size() - 2); // the data chunk still claims four bytes
    Bytes shortExtensible = Fmt(0xFFFE, 1, 8000, 16);
    // Declares zero extra bytes, which ends the chunk at 18 bytes, before any sub-format.
    U16(shortExtensible, 0);

    // Several entries pass a block align explicitly so that the named fault is the one met: 12-bit
    // mono would compute as 12 / 8 = 1, and no channels as 0. The text entry is 12 bytes long, as
    // much as a full RIFF header, so its content is at fault rather than its length.
    const std::vector<Case> cases = {
        {"empty", {}, "not a WAV file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"},
        {"not RIFF", notRiff, "not a WAV file"},
        {"not WAVE", notWave, "not a WAV file"},
        {"fmt too short", Wav(Bytes(14, 0), {0, 0}), "fmt chunk is 14 bytes"},
        {"compressed", Wav(Fmt(2, 1, 8000, 4, 1), {0, 0}), "not PCM or float"},
        {"no channels", Wav(Fmt(1, 0, 8000, 16, 2), {0, 0}), "0 channels"},
        {"surround", Wav(Fmt(1, 6, 8000, 16), Bytes(12, 0)), "6 channels"},
        {"no sample rate", Wav(Fmt(1, 1, 0, 16), {0, 0}), "sample rate 0 Hz"},
        {"absurd sample rate", Wav(Fmt(1, 1, 10000000, 16), {0, 0}), "sample rate 10000000 Hz"},
        {"12-bit", Wav(Fmt(1, 1, 8000, 12, 2), {0, 0}), "12-bit PCM"},
        {"64-bit float", Wav(Fmt(3, 1, 8000, 64), Bytes(8, 0)), "64-bit float"},
        {"wrong block align", Wav(Fmt(1, 2, 8000, 16, 2), {0, 0}), "block align 2"},
        {"short extensible", Wav(shortExtensible, {0, 0}), "extensible fmt chunk"},
        {"no data", Riff(onlyFmt), "no data chunk"},
        {"no fmt", Riff(onlyData), "no fmt chunk"},
        {"chunk runs past the end", runsPast, "chunk 'data' claims 4 bytes but only 2 remain"},
        {"empty data", Wav(Fmt(1, 1, 8000, 16), {}), "holds no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::WavData w;
        std::string error;
        EXPECT_FALSE(engine::DecodeWav(c.file, w, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refusal must leave no samples behind in the output.
        EXPECT_TRUE(w.samples.empty());
    }
}

TEST(Wav, EveryTruncationOfAFileFailsCleanlyOrDecodesWholeFrames) {
    Bytes c;
    Chunk(c, "LIST", {'x'});
    Chunk(c, "fmt ", Fmt(1, 2, 8000, 24));
    // Five frames of 6 bytes each (2 channels of 3 bytes). A cut between two frames must be
    // refused as well, since the chunk still claims 30 bytes.
    Chunk(c, "data", Bytes(6 * 5, 0x11));
    const Bytes file = Riff(c);
    for (size_t n = 0; n <= file.size(); ++n) {
        // The copy holds exactly n bytes, so a memory checker can notice a read past the cut,
        // which a view into the whole file would hide.
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        engine::WavData w;
        std::string error;
        if (engine::DecodeWav(cut, w, error)) {
            EXPECT_EQ(n, file.size()); // only the whole file has a data chunk that fits
            EXPECT_EQ(w.frames(), 5u);
        } else {
            EXPECT_FALSE(error.empty()) << n;
        }
    }
}

} // namespace
