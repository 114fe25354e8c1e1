/*
 * Keeps a small RGB picture in memory, draws filled shapes into it and encodes it as JPEG through
 * libjpeg or as PNG through zlib. The pixels lie row by row in one vector without gaps, and both
 * encoders read them straight from there as bytes. Drawing clips to the picture, so shapes may
 * reach over its edges. A failed encoding ends in a DemoError, not in an empty result.
 */
#include "demo/demo_picture.h"

#include "demo/demo_context.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <zlib.h>

// Takes the hue in degrees, not negative, and the other two from 0 to 255. Hue 30 at full
// saturation and value gives h = 0.5 and x = 0.5, hence red 255, green 128 and blue 0.
DemoPicture::Colour DemoPicture::Colour::fromHsv(int hue, int saturation, int value) {
    const double s = saturation / 255.0, v = value / 255.0;
    const double chroma = v * s;
    const double h = (hue % 360) / 60.0;
    const double x = chroma * (1 - std::abs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    const double m = v - chroma;
    const auto channel = [m](double c) { return std::uint8_t(std::lround((c + m) * 255)); };
    return {channel(r), channel(g), channel(b)};
}

DemoPicture::DemoPicture(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height), fill) {}

void DemoPicture::fillRect(int left, int top, int width, int height, Colour colour) {
    for (int y = std::max(top, 0); y < std::min(top + height, height_); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, width_); ++x) at(x, y) = colour;
}

void DemoPicture::fillEllipse(int left, int top, int width, int height, Colour colour) {
    // Width and height must not be zero where pixels are drawn, as the distances are divided by
    // the radii.
    const double rx = width / 2.0, ry = height / 2.0;
    const double cx = left + rx, cy = top + ry;
    for (int y = std::max(top, 0); y < std::min(top + height, height_); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, width_); ++x) {
            // Measures from the middle of the pixel, hence the 0.5, so that the shape comes out
            // symmetric.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) at(x, y) = colour;
        }
}

// Each new pixel is the mean of a two by two block, rounded down: 10, 10, 11 and 11 give 10. With
// an odd width or height the last column or row is left out.
DemoPicture DemoPicture::halved() const {
    DemoPicture half(width_ / 2, height_ / 2, {0, 0, 0});
    for (int y = 0; y < half.height_; ++y)
        for (int x = 0; x < half.width_; ++x) {
            int r = 0, g = 0, b = 0;
            for (const int dy : {0, 1})
                for (const int dx : {0, 1}) {
                    const Colour& c = pixels_[std::size_t(2 * y + dy) * std::size_t(width_) + std::size_t(2 * x + dx)];
                    r += c.r, g += c.g, b += c.b;
                }
            half.at(x, y) = {std::uint8_t(r / 4), std::uint8_t(g / 4), std::uint8_t(b / 4)};
        }
    return half;
}

namespace {

// libjpeg reports a failure through a callback that must not return; it
// jumps back into encode(), whose locals are all plain C.
struct Errors {
    // Must stay the first member: failEncoding() gets a pointer to it and casts that to Errors.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void failEncoding(j_common_ptr encoder) { std::longjmp(reinterpret_cast<Errors*>(encoder->err)->back, 1); }

// The bytes in `*buffer` (malloc'd by libjpeg), or false.
bool encode(const unsigned char* pixels, int width, int height, int quality, unsigned char** buffer,
            unsigned long* size) {
    // Cleared to zero so that jpeg_destroy_compress() also works when creating the encoder is what
    // failed.
    jpeg_compress_struct encoder{};
    Errors errors{};
    encoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = failEncoding;
    // Has to come before the first call that can fail, since the callback jumps here. setjmp()
    // returns 0 at first and 1 after a failure.
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&encoder);
        return false;
    }
    jpeg_create_compress(&encoder);
    jpeg_mem_dest(&encoder, buffer, size);
    encoder.image_width = JDIMENSION(width);
    encoder.image_height = JDIMENSION(height);
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and sets a default quality, so jpeg_set_quality()
    // must follow it.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, quality, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    while (encoder.next_scanline < encoder.image_height) {
        // libjpeg only reads the row but asks for a pointer to non-const. It advances
        // next_scanline itself, which ends the loop.
        auto* row = const_cast<JSAMPLE*>(pixels + std::size_t(encoder.next_scanline) * std::size_t(width) * 3);
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    return true;
}

}  // namespace

QByteArray DemoPicture::jpeg(int quality) const {
    static_assert(sizeof(Colour) == 3, "a row is handed to the encoder as packed RGB bytes");
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool encoded =
        encode(reinterpret_cast<const unsigned char*>(pixels_.data()), width_, height_, quality, &buffer, &size);
    QByteArray bytes = encoded ? QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size)) : QByteArray();
    // The QByteArray holds its own copy by now. Freeing before the throw covers the failed case
    // too.
    std::free(buffer);
    if (!encoded) throw DemoError(QStringLiteral("Cannot encode a demo photo."));
    return bytes;
}

namespace {

// PNG stores its numbers with the highest byte first: 96 becomes 00 00 00 60.
void appendBigEndian(QByteArray& out, std::uint32_t value) {
    for (const int shift : {24, 16, 8, 0}) out.append(char((value >> shift) & 0xff));
}

// The length counts the data alone, while the checksum covers type and data. An empty chunk such
// as IEND thus takes 12 bytes.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
    appendBigEndian(out, std::uint32_t(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* typed = reinterpret_cast<const Bytef*>(out.constData() + start);
    appendBigEndian(out, std::uint32_t(crc32(0L, typed, uInt(out.size() - start))));
}

}  // namespace

QByteArray DemoPicture::png() const {
    QByteArray header;
    appendBigEndian(header, std::uint32_t(width_));
    appendBigEndian(header, std::uint32_t(height_));
    // The length is given because the literal contains zero bytes, at which a plain append would
    // stop.
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits a channel, RGB, no interlace
    QByteArray rows;
    rows.reserve(qsizetype(pixels_.size() * 3 + std::size_t(height_)));
    for (int y = 0; y < height_; ++y) {
        rows.append('\0');  // no filter
        // Each row is one filter byte and three bytes a pixel, so 289 bytes at a width of 96.
        rows.append(reinterpret_cast<const char*>(&pixels_[std::size_t(y) * std::size_t(width_)]), width_ * 3);
    }
    // Goes in as the room available and comes back as the size used, to which the buffer is then
    // cut.
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.constData()),
                  uLong(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw DemoError(QStringLiteral("Cannot encode a demo photo."));
    packed.truncate(qsizetype(packedSize));
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", {});
    return out;
}
