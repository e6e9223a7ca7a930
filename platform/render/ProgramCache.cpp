/*
 * Turns shader sources into GL programs, taking linked binaries from a cache file when its key
 * matches and compiling otherwise. Build forms the key from the driver's strings and a hash of the
 * sources, reads and decodes the file, then settles each program by its position in the list. Save
 * asks the driver for the binaries, encodes them under the same key and replaces the file. It
 * relies on the key, driver support and compile count that Build leaves in the object, so Build
 * has to run first.
 */
#include "platform/render/ProgramCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/render/GlProgram.h"

namespace engine::render {

namespace {

// Compared before anything else is parsed, so changing a byte here makes existing files be
// rejected and rebuilt.
constexpr char kMagic[8] = {'W', 'C', 'P', 'R', 'O', 'G', 'S', '1'};

// Passing an earlier result as h continues that hash, so pieces hashed in turn give the same value
// as the pieces joined. A size of 0 returns h unchanged.
uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}

// Reads little-endian words from a byte string, failing once past its end.
struct Reader {
    // Held by reference: the string must outlive the reader and the pointers Take hands out.
    const std::string& s;
    size_t at = 0;
    bool ok = true;
    // Failure sticks: later reads give 0 too, so a caller can read several words and test ok once.
    // As at never passes the size, the subtraction cannot wrap. A word holds at most 8 bytes.
    uint64_t Get(int bytes) {
        if (!ok || s.size() - at < size_t(bytes)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(static_cast<unsigned char>(s[at + size_t(i)])) << (8 * i);
        at += size_t(bytes);
        return v;
    }
    // Gives a pointer into s without copying; out is left as it was on failure.
    bool Take(size_t n, const char*& out) {
        if (!ok || s.size() - at < n) return ok = false;
        out = s.data() + at;
        at += n;
        return true;
    }
};

std::string GlString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

// The file's bytes; empty when there is no readable file (a folder in its place included).
std::string ReadFile(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string bytes;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Zero is the end of the file. A negative result is an error, and the part already read is
        // dropped rather than passed on as a whole file.
        if (n <= 0) {
            if (n < 0) bytes.clear();
            break;
        }
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    return bytes;
}

// Writes beside the file and renames it into place, so a reader never sees half a cache; the
// file is the player's alone, as the rest of the data folder.
bool WriteFileAtomically(const std::string& file, const std::string& bytes) {
    const std::string tmp = file + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may accept fewer bytes than asked, so the loop continues from what was taken.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    // The close stands first in the condition so that it runs even after a short write; it can
    // also report a late write error.
    const bool written = ::close(fd) == 0 && done == bytes.size();
    if (!written || std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string EncodeProgramCache(const ProgramCacheContents& c) {
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, uint32_t(c.key.size()));
    out += c.key;
    PutU32(out, uint32_t(c.programs.size()));
    for (const ProgramCacheContents::Binary& b : c.programs) {
        PutU32(out, b.format);
        PutU32(out, uint32_t(b.bytes.size()));
        out.append(reinterpret_cast<const char*>(b.bytes.data()), b.bytes.size());
    }
    // The hash is computed before the append, so it covers all the preceding bytes but not itself.
    PutU64(out, Fnv1a(out.data(), out.size()));
    return out;
}

// The contents are cleared first and may be partly filled when this returns false, so use them
// only on true.
bool DecodeProgramCache(const std::string& bytes, ProgramCacheContents& c) {
    c = {};
    // The 16 is the least that follows the magic: key length 4, program count 4, checksum 8.
    // Anything under 24 bytes is refused, which also keeps the subtraction below from wrapping.
    if (bytes.size() < sizeof kMagic + 16 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    const size_t body = bytes.size() - 8;
    Reader sum{bytes, body};
    if (sum.Get(8) != Fnv1a(bytes.data(), body)) return false;
    const std::string payload = bytes.substr(0, body);
    Reader r{payload, sizeof kMagic};
    const char* p = nullptr;
    const size_t keySize = size_t(r.Get(4));
    if (!r.Take(keySize, p)) return false;
    c.key.assign(p, keySize);
    const size_t count = size_t(r.Get(4));
    // Each program needs at least its two words: a count larger than the file can hold is damage.
    if (!r.ok || count > (payload.size() - r.at) / 8) return false;
    for (size_t i = 0; i < count; ++i) {
        ProgramCacheContents::Binary b;
        b.format = uint32_t(r.Get(4));
        const size_t size = size_t(r.Get(4));
        if (!r.Take(size, p)) return false;
        b.bytes.assign(p, p + size);
        c.programs.push_back(std::move(b));
    }
    // Bytes left over after the last program also make the file invalid.
    return r.ok && r.at == payload.size();
}

std::string HashProgramSources(const std::vector<ProgramSource>& sources) {
    // Hashing no bytes yields the starting value, which each stage then continues.
    uint64_t h = Fnv1a("", 0);
    for (const ProgramSource& s : sources)
        for (const char* stage : {s.vertex, s.fragment})
            h = Fnv1a(stage, std::strlen(stage) + 1, h); // the terminator keeps stages apart
    // Sixteen zero-padded hex digits and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string ProgramCache::Build(const std::vector<ProgramSource>& sources, std::vector<unsigned>& programs) {
    loaded_ = compiled_ = 0;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    supported_ = formats > 0;
    const bool useFile = supported_ && !file_.empty();
    key_ = GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" + GlString(GL_VERSION) + "\n" +
           GlString(GL_SHADING_LANGUAGE_VERSION) + "\n" + HashProgramSources(sources);

    ProgramCacheContents cached;
    // The file is read only if binaries can be used. Equal counts are required because the loop
    // below indexes the cached programs by source position.
    const bool usable = useFile && DecodeProgramCache(ReadFile(file_), cached) && cached.key == key_ &&
                        cached.programs.size() == sources.size();
    std::string error;
    programs.assign(sources.size(), 0);
    for (size_t i = 0; i < sources.size(); ++i) {
        if (usable) {
            const ProgramCacheContents::Binary& b = cached.programs[i];
            const GLuint p = glCreateProgram();
            glProgramBinary(p, GLenum(b.format), b.bytes.data(), GLsizei(b.bytes.size()));
            GLint ok = 0;
            glGetProgramiv(p, GL_LINK_STATUS, &ok);
            if (ok) {
                programs[i] = p;
                ++loaded_;
                continue;
            }
            // The driver refused the binary (an update it did not name in its strings): compile.
            glDeleteProgram(p);
        }
        programs[i] = BuildProgram(sources[i].vertex, sources[i].fragment, error, useFile);
        ++compiled_;
    }
    // A refused binary leaves its GL error behind; the set-up checks for errors of its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    return error;
}

bool ProgramCache::Save(const std::vector<unsigned>& programs) {
    // With nothing compiled since the last Build or successful Save, there is nothing new to
    // write.
    if (!supported_ || file_.empty() || compiled_ == 0) return false;
    ProgramCacheContents c;
    c.key = key_;
    for (unsigned p : programs) {
        GLint length = 0;
        glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
        // One program without a binary abandons the save, leaving the existing file untouched. The
        // length starts at 0, so a failed query ends here too.
        if (length <= 0) return false;
        ProgramCacheContents::Binary b;
        b.bytes.resize(size_t(length));
        GLsizei got = 0;
        GLenum format = 0;
        glGetProgramBinary(p, length, &got, &format, b.bytes.data());
        if (got <= 0) return false;
        b.bytes.resize(size_t(got));
        b.format = uint32_t(format);
        // Stored in the caller's order, which must be that of Build's sources, since loading
        // matches by position.
        c.programs.push_back(std::move(b));
    }
    if (!WriteFileAtomically(file_, EncodeProgramCache(c))) return false;
    compiled_ = 0; // the file now holds every program
    return true;
}

} // namespace engine::render
