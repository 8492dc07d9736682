/*
 * Writes what a camera shows as a numbered PNG, with an encoder that needs no compression library.
 * A key press or a direct call leads to TakeScreenshot, which renders, reads the pixels or fills
 * in the clear colour, encodes them and writes the file. EncodePng builds the stream from the
 * inside out: filtered rows, then the zlib wrapper, then the chunks with their checksums.
 */
#include "camera/CameraScreenshot.h"

#if TROVANIX_DEV_TOOLS

#include <array>
#include <cmath>
#include <string>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/storage/FileSystem.h"

namespace trovanix {

namespace {

// Table-driven CRC-32 with the reflected polynomial that PNG requires. The inversion at both ends
// lets an earlier result be passed as crc to continue over more data. The nine characters
// 123456789 give 0xCBF43926.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, as PNG and the Adler-32 trailer need: 258 becomes 00 00 01 02.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length counts only the data, but the checksum covers the type and the data, so start is
// taken after the length is written. An empty chunk has length 0 and still gets a checksum.
void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// Clamping comes first, because a value above 1 would not fit the byte. 0.5 gives 127.5, which
// rounds to 128.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// The caller must pass at least width * height * 4 bytes, since the rows are copied without a size
// check. A 2 by 2 picture has rows of 8 bytes and gives 18 raw bytes with the two filter bytes.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Each row starts with filter type 0 (none).
    std::vector<std::uint8_t> raw;
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto begin = rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
        raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
    }
    // zlib stream of stored deflate blocks (at most 65535 bytes each) and the Adler-32 of the data.
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    // Each block holds a last-block flag, its length with the low byte first, and the inverted
    // length. 80200 raw bytes make blocks of 65535 and 14665. The loop tests at the end so that
    // empty data still gets the final block a decoder expects.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n & 0xFF));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Both sums are kept below 65521, the largest prime under 65536, so each fits its 16-bit half
    // of the checksum.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

void CameraScreenshot::Start() {
    if (!_camera) _camera = gameObject().GetComponent<Camera>();
}

void CameraScreenshot::LateUpdate() {
    // Only the first character of the key counts, and an empty string switches the shortcut off.
    if (screenshotKey.empty()) return;
    if (!engine().input().keyboard.wasPressedThisFrame(screenshotKey.front())) return;
    TakeScreenshot();
}

std::filesystem::path CameraScreenshot::TakeScreenshot() {
    Engine& e = engine();
    if (!_camera || e.options().dataDir.empty()) return {};
    _camera->Render();
    const Vector2 size = _camera->targetSize();
    const int w = std::max(1, static_cast<int>(size.x)), h = std::max(1, static_cast<int>(size.y));
    std::vector<std::uint8_t> rgba;
    const RenderSettings& settings = RenderSettings::of(e);
    // The size is checked as well as the result, because EncodePng relies on a full buffer. A
    // missing reader, a failed read or a wrong size all lead to a plain picture in the clear
    // colour.
    if (!settings.readPixels || !settings.readPixels(*_camera, w, h, rgba) ||
        rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        const Color c = _camera->backgroundColor;
        rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = channel(c.r);
            rgba[i + 1] = channel(c.g);
            rgba[i + 2] = channel(c.b);
            rgba[i + 3] = channel(c.a);
        }
    }
    const std::filesystem::path folder = e.options().dataDir / "Backgrounds";
    const std::filesystem::path file = folder / (std::to_string(fileCounter) + ".png");
    // The counter rises only after a successful write, so a failed attempt leaves no gap in the
    // numbers and the next one uses the same name.
    try {
        e.files().createDirectories(folder);
        e.files().writeAllBytesAtomic(file, EncodePng(w, h, rgba));
    } catch (const FileError& err) {
        e.log().error(std::string("Screenshot not written: ") + err.what());
        return {};
    }
    ++fileCounter;
    return file;
}

TROVANIX_REGISTER_COMPONENT(CameraScreenshot) {
    fields.add("fileCounter", &CameraScreenshot::fileCounter);
    fields.add("screenshotKey", &CameraScreenshot::screenshotKey);
    fields.add("_camera", &CameraScreenshot::_camera);
}

}  // namespace trovanix

#endif
