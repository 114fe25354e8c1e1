#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// An RGB picture the demo draws its photos on, encoded as JPEG or PNG: enough
// for flat shapes, and it keeps the server off the GUI libraries.
class DemoPicture {
public:
    struct Colour {
        std::uint8_t r, g, b;
        // hue 0-359, saturation and value 0-255
        static Colour fromHsv(int hue, int saturation, int value);
    };

    DemoPicture(int width, int height, Colour fill);
    int width() const { return width_; }
    int height() const { return height_; }

    void fillRect(int left, int top, int width, int height, Colour colour);
    // The ellipse inside the rectangle.
    void fillEllipse(int left, int top, int width, int height, Colour colour);
    // Each output pixel the mean of a 2 x 2 block.
    DemoPicture halved() const;
    // Both throw DemoError when the encoder fails.
    QByteArray jpeg(int quality) const;
    QByteArray png() const;

private:
    Colour& at(int x, int y) { return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }

    int width_;
    int height_;
    std::vector<Colour> pixels_;
};
